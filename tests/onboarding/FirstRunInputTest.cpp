/*
 * Checks that FirstRunInput::normalizedPair drops spaces and hyphens and upper-cases letters, and
 * that FirstRunInput::pair accepts a typed pairing code only when that normal form is exactly six
 * letters or numbers.
 */
#include "onboarding/flow/FirstRunInput.h"

#include <gtest/gtest.h>

TEST(FirstRunInputTest, PairingCodesNormaliseToSixLettersOrNumbers)
{
    struct Case {
        const char* typed;
        const char* normalized;
        bool accepted;
    };
    // Five or seven characters fail, as do inputs that normalise to nothing, such as an empty
    // string or only hyphens.
    for (const Case& c : {
             Case{"abc-123", "ABC123", true},
             Case{"ABC 12", "ABC12", false},
             Case{"ABC-1234", "ABC1234", false},
             Case{" a b c 1 2 3 ", "ABC123", true},
             Case{"\xC3\xA9" "bc123", "\xC3\x89" "BC123", true},          // é upper-cased to É, kept
             Case{"ABC\xEF\xBC\x91\xEF\xBC\x92\xEF\xBC\x93", "ABC\xEF\xBC\x91\xEF\xBC\x92\xEF\xBC\x93", true}, // full-width digits are numbers
             Case{"", "", false},
             Case{"------", "", false},
         }) {
        EXPECT_EQ(FirstRunInput::normalizedPair(c.typed), c.normalized) << c.typed;
        EXPECT_EQ(FirstRunInput::pair(c.typed), c.accepted) << c.typed;
    }
}
