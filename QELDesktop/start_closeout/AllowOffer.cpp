/*
 * Picks the recap question's wording by the offer's reason. Any other reason gets the fixed
 * "twice" sentence.
 */
#include "start_closeout/AllowOffer.h"

#include "kit/Copy.h"

std::string AllowOffer::ask() const
{
    // Minutes are cut to an int for the copy.
    const int shownMinutes = static_cast<int>(minutes);
    if (reason == "judged") return Copy::workAllowAskJudged(subject, workType, shownMinutes);
    if (reason == "observed") return Copy::workAllowAskObserved(subject, workType, shownMinutes);
    return "You needed " + subject + " twice. Should Zelkor leave it open for " + Copy::workTypeWord(workType) + " work?";
}
