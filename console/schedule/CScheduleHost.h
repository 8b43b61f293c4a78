#pragma once
// CScheduleHost: the schedule panel embedded as a child of a page, in the area the page gives.
// Ownership: the page owns the host; the panel is a child widget of the area.

#include <QWidget>

#include <functional>

namespace qv::console {

class CScheduleDialog;

class CScheduleHost {
public:
    CScheduleHost() = default;
    ~CScheduleHost();
    CScheduleHost(const CScheduleHost&) = delete;
    CScheduleHost& operator=(const CScheduleHost&) = delete;

    // Makes the panel inside area (filling it), embedded, and sets it up; markModified (may be
    // empty) learns of the panel's changes. True when the panel was made.
    bool Create(QWidget* area, std::function<void()> markModified);
    // False without a panel.
    bool Validate();
    bool Save();
    void Destroy();

    CScheduleDialog* Dialog() const { return m_dialog; }

private:
    CScheduleDialog* m_dialog = nullptr; // owned by its parent widget; cleared by Destroy
};

} // namespace qv::console
