#pragma once
// Decides which requests a page may make: a stored part only files of its own folder (its
// rewritten images), and of those only itself and the files of the list when there is one (the
// files of its message); never the network. A web page only http and https.

#include "printing/htmlprinter/PageAddress.h"
#include "printing/htmlprinter/PageFiles.h"

#include <QWebEngineUrlRequestInterceptor>

class RequestGate : public QWebEngineUrlRequestInterceptor {
public:
    explicit RequestGate(const PageAddress& address, qv::htmlprinter::PageFiles files = std::nullopt,
                         QObject* parent = nullptr);

    void interceptRequest(QWebEngineUrlRequestInfo& info) override;
    [[nodiscard]] bool Allows(const QUrl& url) const;
    int BlockedCount() const { return blocked_; }

private:
    PageAddress::Kind kind_;
    QString folder_;
    QString page_;
    qv::htmlprinter::PageFiles files_;
    int blocked_ = 0;
};
