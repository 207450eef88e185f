/*
 * Maps AccountSetup to and from a JSON object with one optional Boolean key per flag.
 */
#include "store/AccountSetup.h"

#include "records/JsonFields.h"

using namespace JsonFields;

void to_json(nlohmann::ordered_json& j, const AccountSetup& s)
{
    j = nlohmann::ordered_json::object();
    // An unset flag writes no key, so a fresh AccountSetup encodes as an empty object.
    putOptional(j, "onboardingFinished", s.onboardingFinished);
    putOptional(j, "onboardingConfirmed", s.onboardingConfirmed);
    putOptional(j, "firstRunInProgress", s.firstRunInProgress);
}

void from_json(const nlohmann::ordered_json& j, AccountSetup& s)
{
    requireObject(j);
    // A missing key or a null decodes to an unset flag.
    s.onboardingFinished = optionalField(j, "onboardingFinished", boolean);
    s.onboardingConfirmed = optionalField(j, "onboardingConfirmed", boolean);
    s.firstRunInProgress = optionalField(j, "firstRunInProgress", boolean);
}
