// Loaded by Qt into the real program in the self-update tests (QT_QPA_GENERIC_PLUGINS): it
// answers every message window as a user pressing its Ok button would, and writes a line into
// the file MIRAX_ROBO_REGISTRO names for each start of the program ("INICIO"), each message
// ("MENSAGEM" and its text) and the end of the start-up ("PRONTA": the hide timer runs). With
// MIRAX_ROBO_RESPONDE=N it only writes the line of each message and leaves the window open, as a
// user away from the screen would.

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QGenericPlugin>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

namespace {
void registra(const QByteArray& p_Linha) {
    QFile registro(qEnvironmentVariable("MIRAX_ROBO_REGISTRO"));
    // One write per line: lines of several processes never mix.
    if (registro.open(QIODevice::Append | QIODevice::Unbuffered))
        registro.write(QByteArray::number(QCoreApplication::applicationPid()) + ' ' + p_Linha +
                       '\n');
}

QByteArray umaLinha(QString p_Texto) {
    return p_Texto.replace(u'\r', QStringLiteral("\\r"))
        .replace(u'\n', QStringLiteral("\\n"))
        .toUtf8();
}

class TRoboMensagens : public QObject {
public:
    TRoboMensagens() {
        registra("INICIO");
        connect(&FRelogio, &QTimer::timeout, this, &TRoboMensagens::responde);
        FRelogio.start(100);
    }

private:
    void responde() {
        for (QWidget* janela : QApplication::topLevelWidgets()) {
            if (janela->objectName() == QLatin1String("FrmPrincipal"))
                observaInicializacao(janela);
            if (!janela->isVisible())
                continue;
            if (auto* caixa = qobject_cast<QMessageBox*>(janela)) {
                if (!FResponde) {
                    registraUmaVez(janela, caixa->text());
                    continue;
                }
                registra("MENSAGEM " + umaLinha(caixa->text()));
                caixa->button(QMessageBox::Ok)->click();
            } else if (janela->objectName() == QLatin1String("FrmMensagem")) {
                auto* ok = janela->findChild<QPushButton*>(QStringLiteral("BtnOpcao3"));
                auto* texto = janela->findChild<QPlainTextEdit*>(QStringLiteral("MmMensagem"));
                if (texto && !FResponde) {
                    registraUmaVez(janela, texto->toPlainText());
                    continue;
                }
                if (!ok || !texto || !ok->isVisible() || !ok->isEnabled())
                    continue;
                registra("MENSAGEM " + umaLinha(texto->toPlainText()));
                ok->click();
            }
        }
    }

    // Each message window is a new one: the mark stays with it.
    static void registraUmaVez(QWidget* p_Janela, const QString& p_Texto) {
        if (p_Janela->property("mirax_robo_visto").toBool())
            return;
        p_Janela->setProperty("mirax_robo_visto", true);
        registra("MENSAGEM " + umaLinha(p_Texto));
    }

    // The start-up's last steps run right after the hide timer starts, and this timer's next
    // tick is due before that one's.
    void observaInicializacao(QWidget* p_Principal) {
        auto* ocultar = p_Principal->findChild<QTimer*>(QStringLiteral("TimerHide"));
        if (FPronta || !ocultar || !ocultar->isActive())
            return;
        FPronta = true;
        registra("PRONTA");
    }

    QTimer FRelogio;
    bool FPronta = false;
    const bool FResponde = qEnvironmentVariable("MIRAX_ROBO_RESPONDE") != QLatin1String("N");
};
} // namespace

class TPluginRobo : public QGenericPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "robo.json")
public:
    QObject* create(const QString&, const QString&) override { return new TRoboMensagens; }
};

#include "untRoboMensagens.moc"
