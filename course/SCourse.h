#pragma once

#include "course/WSPane.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonObject>

class BButton;
class QFrame;
class QLabel;
class QVBoxLayout;

// The content pane of the open course: its segments and rows.
class SCourse : public WSPane {
    Q_OBJECT
public:
    explicit SCourse(QWidget* parent = nullptr);

    // Replaces the content with the given course and shows the pane. The rows of the previous
    // course are deleted later, so the open item must be closed before.
    void Load(const QDir& folder, const QJsonObject& info, const QJsonArray& data,
              const QJsonObject& learner);
    void Search(const QString& text) override;

    QWidget* Content() const { return list_; }

    // The small note over the rows that the course server was not reached and the stored
    // course is shown; the learner may close it.
    void SetOffline(bool offline);
    QFrame* OfflineNotice() const { return offline_; }
    QLabel* OfflineLabel() const { return offlineLabel_; }
    BButton* OfflineClose() const { return offlineClose_; }

private:
    QWidget* list_ = nullptr;
    QVBoxLayout* listLayout_ = nullptr;
    QFrame* offline_ = nullptr;
    QLabel* offlineLabel_ = nullptr;
    BButton* offlineClose_ = nullptr;
};
