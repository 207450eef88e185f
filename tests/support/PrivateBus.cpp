#include "PrivateBus.h"

PrivateBus::PrivateBus() : daemon_({"dbus-daemon", "--session", "--nofork", "--print-address=1"})
{
    if (auto line = daemon_.readLine()) address_ = *line;
}
