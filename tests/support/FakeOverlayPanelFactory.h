#pragma once

#include "interventions/OverlayPanelFactory.h"

#include <memory>
#include <vector>

// Records every plate put up; a plate stays in `plates` after it came down,
// with `up` false, so a test can still press its buttons.
class FakeOverlayPanelFactory final : public OverlayPanelFactory {
public:
    struct Plate {
        BarGeometry::Screen screen;
        BlockOverlay::Content content;
        bool takesFocus = false;
        Actions actions;
        bool up = true;
        int contextChanges = 0; // status lines changed while up
    };

    std::unique_ptr<OverlayPlate> putUp(const BarGeometry::Screen& screen, const BlockOverlay::Content& content,
                                        bool takesFocus, Actions actions) override
    {
        auto record = std::make_shared<Plate>(Plate{screen, content, takesFocus, std::move(actions)});
        plates.push_back(record);
        return std::make_unique<Handle>(record);
    }

    // The plates up now, in the order they went up.
    std::vector<std::shared_ptr<Plate>> upNow() const
    {
        std::vector<std::shared_ptr<Plate>> out;
        for (const auto& plate : plates) {
            if (plate->up) out.push_back(plate);
        }
        return out;
    }

    std::vector<std::shared_ptr<Plate>> plates;

private:
    struct Handle final : OverlayPlate {
        explicit Handle(std::shared_ptr<Plate> plate) : plate(std::move(plate)) {}
        ~Handle() override { plate->up = false; }
        void setContext(const std::string& context) override
        {
            plate->content.context = context;
            ++plate->contextChanges;
        }
        std::shared_ptr<Plate> plate;
    };
};
