/*
 * Checks two readings of a BackendError: refusedWithClientError holds only for the 400 and 499
 * statuses in the table, while answeredNo also holds for a 304 and an unreadable answer; network
 * failures, time-outs and a 500 satisfy neither.
 */
#include "backend/BackendRefusal.h"

#include <gtest/gtest.h>

TEST(BackendRefusalTest, ARefusalAndAnAnswerThatSaysNoAreTwoThings)
{
    struct Case {
        const char* what;
        BackendError error;
        bool clientError;
        bool answeredNo;
    } cases[] = {
        {"no connection", TransportError{TransportError::Kind::network, "down"}, false, false},
        {"a time-out", TransportError{TransportError::Kind::timeout, "slow"}, false, false},
        {"a 400 refusal", SupaError::http(400, "bad column"), true, true},
        {"a 499 refusal", SupaError::http(499, ""), true, true},
        {"a 304 is no refusal, but an answer", SupaError::http(304, ""), false, true},
        {"a 500 may pass on retry", SupaError::http(500, "oops"), false, false},
        {"an unreadable answer", SupaError::badResponse(), false, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(refusedWithClientError(c.error), c.clientError) << c.what;
        EXPECT_EQ(answeredNo(c.error), c.answeredNo) << c.what;
    }
}
