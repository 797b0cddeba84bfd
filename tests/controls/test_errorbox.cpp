// The message box every window shows: the title its icon gives, the text as it is, one OK
// button, modal over the window it was shown for; the call returns once it is closed.

#include "ErrorBox.h"
#include "ModalHelper.h"

#include <QTest>

class TestErrorBox : public QObject {
    Q_OBJECT

private slots:
    void titleFollowsTheIcon_data()
    {
        QTest::addColumn<QMessageBox::Icon>("icon");
        QTest::addColumn<QString>("title");
        QTest::newRow("error") << QMessageBox::Critical << QStringLiteral("Erro");
        QTest::newRow("warning") << QMessageBox::Warning << QStringLiteral("Aviso");
        QTest::newRow("information") << QMessageBox::Information << QStringLiteral("Informação");
    }
    void titleFollowsTheIcon()
    {
        QFETCH(QMessageBox::Icon, icon);
        QFETCH(QString, title);
        QWidget window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QString text = QStringLiteral("Erro ao tentar realizar conexão com o Banco de Dados!\r\nSenha inválida");

        struct Seen {
            QString title, text;
            QMessageBox::Icon icon = QMessageBox::NoIcon;
            QMessageBox::StandardButtons buttons;
            QWidget* over = nullptr;
            Qt::WindowModality modality = Qt::NonModal;
        } seen;
        ModalHelper close([&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            QVERIFY(box);
            seen = {box->windowTitle(), box->text(), box->icon(), box->standardButtons(), box->parentWidget(),
                    box->windowModality()};
            box->button(QMessageBox::Ok)->click();
        });
        Sentinela::showError(&window, text, icon);

        QCOMPARE(close.count(), 1);
        QCOMPARE(seen.title, title);
        QCOMPARE(seen.text, text);
        QCOMPARE(seen.icon, icon);
        QCOMPARE(seen.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        QCOMPARE(seen.over, &window);
        QCOMPARE(seen.modality, Qt::ApplicationModal);
    }

};

QTEST_MAIN(TestErrorBox)
#include "test_errorbox.moc"
