#pragma once

#include <array>
#include <optional>
#include <string_view>

// The one type scale of the program. A view names the role a text plays;
// the role maps to one of ten size steps, and the step's size times the
// user's text-size factor, rounded to whole points, is the size drawn.
namespace Type {

enum class Role {
    displayTitle,
    heroTitle,
    pageTitle,
    screenTitle,
    cardTitle,
    sectionTitle,
    lead,
    headline,
    body,
    navLabel,
    callout,
    label,
    footnote,
    micro,
};

inline constexpr std::array allRoles{
    Role::displayTitle, Role::heroTitle, Role::pageTitle, Role::screenTitle, Role::cardTitle,
    Role::sectionTitle, Role::lead, Role::headline, Role::body, Role::navLabel,
    Role::callout, Role::label, Role::footnote, Role::micro,
};

// Size steps; each one's size is its base size in points.
enum class Step { label, callout, body, nav, section, card, screen, page, hero, giant };

inline constexpr std::array allSteps{
    Step::label, Step::callout, Step::body, Step::nav, Step::section,
    Step::card, Step::screen, Step::page, Step::hero, Step::giant,
};

enum class Weight { regular, medium, semibold, bold, heavy };

Step step(Role role);
double size(Step step);
// The step whose size is exactly `points`; none for any other number.
std::optional<Step> stepOfSize(double points);

// The case name ("displayTitle"); a role is read back only from its exact
// name, case included.
std::string_view name(Role role);
std::optional<Role> roleNamed(std::string_view name);

Weight defaultWeight(Role role);
// The role's own letter spacing in points, used when the caller gives none.
double tracking(Role role);

// `points` times the text-size factor, rounded to whole points with halves
// away from zero: the rule for every size that follows the user's text size.
int scaled(double points, double factor);

// The point size of a role at a text-size factor.
int pointSize(Role role, double factor);

} // namespace Type
