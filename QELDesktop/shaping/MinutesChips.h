#pragma once

#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// The row that chooses how long a session runs: a chip per allowed length,
// an optional "No limit" chip, and, for a length measured from the user's
// own sessions, a filled chip showing that prediction. It keeps no state:
// it shows the values it was made with and reports a tap through `onPick`
// (no value for "No limit"); the owner stores the length and makes the row
// again. Main thread.
class MinutesChips final : public QWidget {
    Q_OBJECT
public:
    static constexpr std::array<std::int64_t, 4> kAllowed{25, 45, 60, 90};

    struct Fields {
        std::optional<std::int64_t> selected;
        bool measured = false;
        bool showsLabel = false;
        bool offersNoLimit = false;
        std::function<void(std::optional<std::int64_t>)> onPick;
    };

    // One item of the row, in order.
    struct Chip {
        enum class Kind { label, prediction, length, unit, noLimit };
        Kind kind = Kind::length;
        std::optional<std::int64_t> value;
        std::string text;
        bool on = false;
        std::string help; // the hover help, empty for none

        bool operator==(const Chip&) const = default;
    };

    // The row's items for these fields.
    static std::vector<Chip> chips(const Fields& fields);

    explicit MinutesChips(Fields fields, QWidget* parent = nullptr);

private:
    Fields fields_;
};
