#pragma once

#include "base/app/untConfiguracaoImplantacao.h"
#include "base/app/untLib_Funcoes.h"
#include "base/platform/untIniFile.h"
#include "engines/app/untNucleoDiduvu.h"
#include "engines/backup/untNBackupIncremental.h"
#include "shell/app/ufrmConfiguracoes.h"
#include "shell/backup/untSelecaoPastaBackup.h"
#include "shell/controls/untTI_CheckBox.h"
#include "shell/controls/untTI_ComboSelecao.h"
#include "shell/controls/untTI_HoraEdit.h"
#include "tests/support/untAmbienteBackupTeste.h"
#include "tests/support/untArquivoTeste.h"

#include <QFile>
#include <QTabWidget>
#include <QTest>

// The settings page over a suite of the local server, for the tests of its loading and of its
// saving.

// Before and after each test: the deployment's administrator password for the test server;
// no program folder and no folder dialog left behind.
namespace ConfiguracoesTeste {
inline void inicia() {
    TConfiguracaoImplantacao c;
    c.SenhaAdministradorFirebird = ServidorFirebirdTeste::senhaSysdba();
    TConfiguracaoImplantacao::Define(c);
}
inline void limpa() {
    DefinePastaAplicacao(QString());
    SeamSelecaoPasta::remove();
}
} // namespace ConfiguracoesTeste

inline const QString kTerminalA = QStringLiteral("0A-0B-0C-0D-0E-01 : TERMINAL_A");
inline const QString kTerminalB = QStringLiteral("0A-0B-0C-0D-0E-02 : TERMINAL_B");

// A settings page of one terminal over the environment's suite, with what it tells the window.
struct Pagina {
    static std::function<TBackUp&()> motorOuFalha(TBackUp* p_Motor) {
        return [p_Motor]() -> TBackUp& {
            if (!p_Motor)
                throw std::logic_error("Nenhum motor de backup iniciado.");
            return *p_Motor;
        };
    }

    TNucleoDiduvu nucleo;
    TPaginaConfiguracoes p;
    int retornos = 0;
    QList<bool> timers;

    // p_Motor: the full backup engine the backup tab edits; without one its use raises, as
    // before the start-up made it.
    explicit Pagina(const QString& p_Identidade, TBackUp* p_Motor = nullptr)
        : p(p_Identidade, motorOuFalha(p_Motor), {}) {
        p.PausaEsperaServidorMs = 1;
        QObject::connect(&p, &TPaginaConfiguracoes::RetornaInicial, [this] { ++retornos; });
        QObject::connect(&p, &TPaginaConfiguracoes::TimerUpdateLigado,
                         [this](bool l) { timers << l; });
    }
    template <typename T> T* c(const QString& p_Nome) const {
        T* achado = p.findChild<T*>(p_Nome);
        if (!achado)
            qFatal("%s not found", qPrintable(p_Nome));
        return achado;
    }
    TTI_CheckBox* caixa(const char* p_Nome) const {
        return c<TTI_CheckBox>(QString::fromLatin1(p_Nome));
    }
    QTabWidget* abas() const { return c<QTabWidget>(QStringLiteral("PgCntrlConfig")); }
    TAbaIndexar* indexar() const { return c<TAbaIndexar>(QStringLiteral("cxTabSheetIndexar")); }
    bool abaVisivel(const char* p_Nome) const {
        return abas()->isTabVisible(abas()->indexOf(c<QWidget>(QString::fromLatin1(p_Nome))));
    }
    // As the start-up leaves it.
    void carrega() {
        p.CarregaConfigGerais();
        p.CarregaTerminalAtualizacoes();
        QVERIFY(p.CarregaConfiguracoesBackup());
        p.IniciaBackupIncremental(nucleo);
        p.IniciaIndexar();
        timers.clear();
    }
    void horario(int p_Slot, const QString& p_Hora, bool p_Ativo, const QString& p_Pasta) {
        const QStringList nomes{QStringLiteral("Um"), QStringLiteral("Dois"),
                                QStringLiteral("Tres")};
        c<TTI_HoraEdit>(QStringLiteral("TI_HoraEdit_Backup%1").arg(p_Slot))->SetText(p_Hora);
        c<TTI_CheckBox>(QStringLiteral("ChkBxHora") + nomes[p_Slot - 1])->setChecked(p_Ativo);
        c<TDirEdit>(QStringLiteral("DirEdtPastaDestinoHora") + nomes[p_Slot - 1])->SetText(p_Pasta);
    }
    void incremental(const QString& p_Pasta, const QString& p_Intervalo = QString()) {
        caixa("TI_CheckBox_BackupIncremental")->setChecked(true);
        c<TDirEdit>(QStringLiteral("DirEdtPastaDestinoBkpIncremental"))->SetText(p_Pasta);
        if (!p_Intervalo.isEmpty())
            c<TTI_ComboSelecao>(QStringLiteral("TI_ComboSelecao_TempoBkpIncremental"))
                ->SetTexto(p_Intervalo, 0);
    }
    void grava() { p.BtBtnGravarConfiguracoesClick(); }
};

// A suite on the local server as the start-up leaves it for the settings page: the data
// modules, the full backup engine and this terminal's UC_BACKUP row; the deployment's server
// process is the running one.
struct Suite {
    AmbienteBackupTeste ambiente;

    Suite() { motor().Configuracao = TConfigBackup(); }
    TBackUp& motor() const { return ambiente.motor(); }
    const BancoTeste& banco() const { return ambiente.suite().principal(); }
    QString pasta() const { return ambiente.suite().pasta(); }
    QString ini() const { return pasta() + QStringLiteral("MIRAX_DIDUVU.INI"); }
    QString chave(const QString& p_Secao, const QString& p_Chave) const {
        return TIniFile(ini()).ReadString(p_Secao, p_Chave, QStringLiteral("<ausente>"));
    }
    QVariant linha(int p_Id) const {
        return banco().valor(
            QStringLiteral("SELECT CAMPO_VAR FROM PARAMETRO_SISTEMA WHERE ID_PARAMETRO = %1")
                .arg(p_Id));
    }
    void defineLinha(int p_Id, const QString& p_Valor) const {
        banco().executa(QStringLiteral("UPDATE PARAMETRO_SISTEMA SET CAMPO_VAR = %1 WHERE "
                                       "ID_PARAMETRO = %2")
                            .arg(p_Valor.isNull() ? QStringLiteral("NULL") : TextoSQL(p_Valor))
                            .arg(p_Id));
    }
    QVariant backup(const QString& p_Coluna) const {
        return banco().valor(QStringLiteral("SELECT ") + p_Coluna +
                             QStringLiteral(" FROM UC_BACKUP"));
    }
    void criaFbsvcmgr() const {
        QFile f(pasta() + QStringLiteral("fbsvcmgr"));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    // What a refused save must leave as it was: the INI file, the roles and the backup row.
    struct Estado {
        QByteArray ini;
        QVariant linha6;
        QVariant linha12;
        QByteArray ucBackup;
        bool operator==(const Estado&) const = default;
    };
    Estado estado() const {
        return {conteudo(ini()), linha(6), linha(12),
                RestauracaoTeste::resumoTabela(banco().textoConexao(),
                                               QStringLiteral("SELECT * FROM UC_BACKUP"))};
    }
};
