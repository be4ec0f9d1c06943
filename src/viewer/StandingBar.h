// The bar above a standard's pages that says where it stands: replaced by a
// newer standard of the catalogue ("本标准已被《Name》Num 替代", with a
// button that opens the newer one), replacing others ("替代 Num"), or not
// yet in force ("本标准将于 YYYY年M月D日 施行"). Hidden when there is
// nothing to say. The numbers it replaces are links that open them.
#pragma once

#include "catalogue/StandardStatus.h"

#include <QFrame>
#include <QList>

class QVBoxLayout;

class StandingBar : public QFrame
{
    Q_OBJECT
public:
    explicit StandingBar(QWidget *parent);

    void setNotices(const QList<StandingNotice> &notices);
    QStringList texts() const;

signals:
    // "打开新标准": the newer standard's key.
    void openStandard(qint32 id);

private:
    QVBoxLayout *m_layout;
    QStringList m_texts;
};
