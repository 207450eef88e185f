/*
 * Interleaves name runs with separator runs, using lastSeparator only before the final name. One
 * name gives a single run, and no names give an empty list.
 */
#include "records/NamedRun.h"

std::vector<NamedRun> NamedRun::list(const std::vector<std::string>& names, std::string_view separator,
                                     std::string_view lastSeparator)
{
    std::vector<NamedRun> runs;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0) runs.push_back({std::string(i + 1 == names.size() ? lastSeparator : separator), false});
        runs.push_back({names[i], true});
    }
    return runs;
}
