#pragma once
// Runs a piece of test code on the next modal window (message box or dialog) that opens, so
// tests can read and close boxes that the controls show with exec().

#include <QApplication>
#include <QAbstractButton>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

class ModalHelper : public QObject {
public:
    // action receives the modal widget; it must close it (accept, reject or click a button).
    explicit ModalHelper(std::function<void(QWidget*)> action) : m_action(std::move(action))
    {
        m_timer.setInterval(5);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal)
                return;
            m_timer.stop();
            ++m_count;
            m_action(modal);
        });
        m_timer.start();
    }
    int count() const { return m_count; }

private:
    std::function<void(QWidget*)> m_action;
    QTimer m_timer;
    int m_count = 0;
};

// Collects the texts of every message box that opens while it lives, closing each with OK.
class MessageCollector : public QObject {
public:
    MessageCollector()
    {
        m_timer.setInterval(5);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            texts << box->text();
            icons << box->icon();
            buttons << box->standardButtons();
            box->button(QMessageBox::Ok) ? box->button(QMessageBox::Ok)->click() : box->reject();
        });
        m_timer.start();
    }
    QStringList texts;
    QList<QMessageBox::Icon> icons;
    QList<QMessageBox::StandardButtons> buttons;

private:
    QTimer m_timer;
};
