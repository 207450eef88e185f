#pragma once

// The tabs of the settings section, in their order on screen.
enum class SettingsTab { general, account, protection, coach, connections, witnesses };
