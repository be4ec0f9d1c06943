// The bar above a standard's pages that says where it stands: replaced by a
// newer standard of the catalogue ("本标准已被《Name》Num 替代", with a
// button that opens the newer one), replacing others ("替代 Num"), or not
// yet in force ("本标准将于 YYYY年M月D日 施行"). Hidden when there is
// nothing to say. The numbers it replaces are links that open them.
#pragma once

#include "catalogue/StandardStatus.h"

#include <QFrame>
#include <QList>

class QPushButton;
class QVBoxLayout;

class StandingBar : public QFrame
{
    Q_OBJECT
public:
    explicit StandingBar(QWidget *parent);

    void setNotices(const QList<StandingNotice> &notices);
    QStringList texts() const;
    // The buttons "与旧版对照" and "与新版对照", each shown when that
    // edition is held.
    void setComparisons(bool older, bool newer);

signals:
    // "打开新标准": the newer standard's key.
    void openStandard(qint32 id);
    void compareRequested(bool withOlder);

private:
    void updateShown();

    QVBoxLayout *m_layout;
    QPushButton *m_compareOlder;
    QPushButton *m_compareNewer;
    QStringList m_texts;
};
