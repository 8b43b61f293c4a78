#pragma once
// CTabHost: a configuration tab shown inside a wizard step (here the Options tab): made as a
// child of the step in a rectangle the step gives, and told of the step's activation.
// Ownership: the host owns the tab; the step owns the host.

#include <QRect>

#include <memory>

class QWidget;

namespace qv::console {

class COptionsTab;

class CTabHost {
public:
    CTabHost();
    ~CTabHost();

    // Makes the Options tab as a child of parent in rect (parent's coordinates) and shows it.
    bool CreateOptionsTab(const QRect& rect, QWidget* parent);
    void Destroy();
    // The tab's Save; false without a tab.
    bool Save();
    void OnSetActive();
    // The tab validates (and may tell the user why not); the step is left all the same.
    void OnKillActive();

    COptionsTab* Tab() const { return m_tab.get(); }

private:
    std::unique_ptr<COptionsTab> m_tab;
};

} // namespace qv::console
