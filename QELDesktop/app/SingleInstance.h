#pragma once

#include <QDBusConnection>
#include <QObject>
#include <functional>

// One copy of the program per desktop session, so two never share their
// files. The first copy owns the bus name and offers only Activate; a later
// launch finds the name taken, asks the owner to come forward and leaves.
// Main thread.
class SingleInstance final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.halvek.qel.desktop")
public:
    static constexpr const char* kObjectPath = "/com/halvek/qel/desktop";

    SingleInstance(QDBusConnection bus, QString name);
    ~SingleInstance() override;

    // True when this copy now owns the name; false when another does (or
    // the bus cannot be reached, which leaves this copy to run alone).
    bool claim();
    // Asks the copy that owns the name to come forward; true when it said so.
    bool activateOwner() const;
    bool busAvailable() const { return bus_.isConnected(); }

    std::function<void()> onActivate;

public slots:
    Q_SCRIPTABLE void Activate();

private:
    QDBusConnection bus_;
    QString name_;
    bool owned_ = false;
};
