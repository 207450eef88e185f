#pragma once

#include <QAbstractButton>
#include <QLabel>
#include <QWidget>
#include <string>
#include <vector>

// Finding the workspace views' parts by object name, in tree order.
template <typename T = QWidget>
std::vector<T*> named(const QWidget& root, const char* name)
{
    std::vector<T*> out;
    for (auto* child : root.findChildren<T*>(QString::fromLatin1(name))) out.push_back(child);
    return out;
}

// The texts of the labels or buttons with that name.
template <typename T>
std::vector<std::string> textsOf(const QWidget& root, const char* name)
{
    std::vector<std::string> out;
    for (auto* child : named<T>(root, name)) out.push_back(child->text().toStdString());
    return out;
}

inline std::vector<std::string> labels(const QWidget& root, const char* name) { return textsOf<QLabel>(root, name); }
inline std::vector<std::string> buttons(const QWidget& root, const char* name) { return textsOf<QAbstractButton>(root, name); }

// Clicks the only button with that name and text (any text when empty);
// false when there is not exactly one.
inline bool click(const QWidget& root, const char* name, const std::string& text = {})
{
    std::vector<QAbstractButton*> found;
    for (auto* button : named<QAbstractButton>(root, name))
        if (text.empty() || button->text().toStdString() == text) found.push_back(button);
    if (found.size() != 1) return false;
    found.front()->click();
    return true;
}
