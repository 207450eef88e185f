/*
 * Shows a two-button confirmation through AlertPresenter and maps the pressed button to yes or no:
 * index 0, the confirm button, means yes.
 */
#include "settings/ConfirmSheet.h"

#include "platform/AlertPresenter.h"

void confirmSheet(AlertPresenter& alerts, const std::string& title, const std::string& message, const std::string& confirm, bool destructive,
    std::function<void(bool confirmed)> answer)
{
    alerts.present(Alert{title, message, {confirm, "Cancel"}, destructive}, [answer = std::move(answer)](int button) {
        if (answer) answer(button == 0);
    });
}
