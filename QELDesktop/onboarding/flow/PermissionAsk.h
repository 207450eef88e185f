#pragma once

// The onboarding's three permission asks; the raw values are their names.
enum class PermissionAsk { apps, browser, calendar };
