#pragma once

// Stands in until the service is built: does nothing and answers the
// empty value of its type.
// The notifier.
class StandInNotifier {
public:
    bool enabled = true;
    bool authorized() const { return false; }
    void requestAuthorization() {}
    void registerCategories() {}
};
