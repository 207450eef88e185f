/*
 * Maps each text role to one of the ten size steps, and each step to its base size in points.
 * Callers turn a role into a drawn size through pointSize, which runs role, then step, then size,
 * then scaled. Name lookups work in both directions, and each role also carries its default weight
 * and tracking. For example, Role::lead at factor 1.15 maps to Step::section, which is 15 points;
 * 15 × 1.15 = 17.25, which rounds to 17.
 */
#include "kit/Type.h"

#include <cmath>

namespace Type {

Step step(Role role)
{
    // Several roles share a step: lead and sectionTitle, headline and body, footnote and callout,
    // micro and label.
    switch (role) {
    case Role::displayTitle: return Step::giant;
    case Role::heroTitle: return Step::hero;
    case Role::pageTitle: return Step::page;
    case Role::screenTitle: return Step::screen;
    case Role::cardTitle: return Step::card;
    case Role::sectionTitle: return Step::section;
    case Role::lead: return Step::section;
    case Role::headline: return Step::body;
    case Role::body: return Step::body;
    case Role::navLabel: return Step::nav;
    case Role::callout: return Step::callout;
    case Role::label: return Step::label;
    case Role::footnote: return Step::callout;
    case Role::micro: return Step::label;
    }
    // Reached only for a value outside the enumerators; such a value falls back to body.
    return Step::body;
}

double size(Step step)
{
    switch (step) {
    case Step::label: return 11;
    case Step::callout: return 12;
    case Step::body: return 13;
    case Step::nav: return 14;
    case Step::section: return 15;
    case Step::card: return 17;
    case Step::screen: return 22;
    case Step::page: return 26;
    case Step::hero: return 30;
    case Step::giant: return 34;
    }
    return 13;
}

std::optional<Step> stepOfSize(double points)
{
    // The ten sizes are all different, so at most one step matches. An exact comparison means 15
    // gives Step::section, while 15.0001 or 16 give none.
    for (Step s : allSteps) {
        if (size(s) == points) return s;
    }
    return std::nullopt;
}

std::string_view name(Role role)
{
    switch (role) {
    case Role::displayTitle: return "displayTitle";
    case Role::heroTitle: return "heroTitle";
    case Role::pageTitle: return "pageTitle";
    case Role::screenTitle: return "screenTitle";
    case Role::cardTitle: return "cardTitle";
    case Role::sectionTitle: return "sectionTitle";
    case Role::lead: return "lead";
    case Role::headline: return "headline";
    case Role::body: return "body";
    case Role::navLabel: return "navLabel";
    case Role::callout: return "callout";
    case Role::label: return "label";
    case Role::footnote: return "footnote";
    case Role::micro: return "micro";
    }
    return "body";
}

std::optional<Role> roleNamed(std::string_view text)
{
    // Names are unique, so the first match is the only match; "Body" finds nothing.
    for (Role r : allRoles) {
        if (name(r) == text) return r;
    }
    return std::nullopt;
}

Weight defaultWeight(Role role)
{
    switch (role) {
    case Role::displayTitle:
    case Role::heroTitle:
    case Role::pageTitle:
    case Role::screenTitle: return Weight::bold;
    case Role::cardTitle:
    case Role::sectionTitle:
    case Role::headline: return Weight::semibold;
    case Role::label: return Weight::medium;
    case Role::micro: return Weight::heavy;
    case Role::lead:
    case Role::body:
    case Role::navLabel:
    case Role::callout:
    case Role::footnote: return Weight::regular;
    }
    return Weight::regular;
}

double tracking(Role role)
{
    // Only three roles have tracking of their own; every other role gets 0.
    switch (role) {
    case Role::displayTitle: return -0.5;
    case Role::pageTitle: return -0.3;
    case Role::micro: return 0.6;
    default: return 0;
    }
}

int scaled(double points, double factor)
{
    const double product = points * factor;
    // A NaN or infinite factor makes the product non-finite, so the unscaled size, truncated, is
    // used instead.
    if (!std::isfinite(product)) return static_cast<int>(points);
    // For example, 13 × 1.3 = 16.9 rounds to 17, and 13 × 1.5 = 19.5 rounds to 20.
    return static_cast<int>(std::round(product)); // std::round takes halves away from zero
}

int pointSize(Role role, double factor)
{
    return scaled(size(step(role)), factor);
}

} // namespace Type
