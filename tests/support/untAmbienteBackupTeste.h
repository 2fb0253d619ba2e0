#pragma once

#include "tests/support/untServidorSmtpTeste.h"

#include "base/database/untDMLocal_Server.h"
#include "engines/app/untNucleoDiduvu.h"
#include "engines/backup/untBackUp.h"
#include "engines/backup/untExclusaoBackups.h"
#include "tests/support/untArquivoTeste.h"
#include "tests/support/untPastaSuiteTeste.h"

#include <QByteArray>
#include <QList>
#include <QTemporaryDir>
#include <QVariantMap>
#include <memory>

// The full backup engine's settings as the start-up leaves them for the suite in p_Pasta on a
// Linux server whose root folder is the one above the suite's "MIRAX" folder, with no pauses and
// no e-mail.
void ConfiguraBackupLinux(TBackUp& p_Motor, const QString& p_Pasta);

// A suite folder ready for full backups on the local server, as the start-up leaves it: both
// data modules configured, the engine created (motor()), this terminal's row in UC_BACKUP, and
// the settings of a Linux server whose root folder is the one above the suite's "MIRAX" folder.
// The folders are open to the server's user, which writes the backup files.
class AmbienteBackupTeste {
public:
    explicit AmbienteBackupTeste(const QString& p_Linha = QStringLiteral("NORVEL"),
                                 bool p_ComBancoUsuario = true);
    ~AmbienteBackupTeste();
    AmbienteBackupTeste(const AmbienteBackupTeste&) = delete;
    AmbienteBackupTeste& operator=(const AmbienteBackupTeste&) = delete;

    const PastaSuiteTeste& suite() const { return FSuite; }
    TBackUp& motor() const { return *FMotor; }
    // The running flags of this suite's backups, the engine's and the incremental one's.
    TExclusaoBackups& exclusao() const { return FMotor->Exclusao(); }
    // This terminal's slot 1 at p_Hora ("hh:mm:ss"), active, into p_Destino, from the Linux
    // server's suite folder as the database records it (UC_BACKUP and PARAMETRO_SISTEMA row 8),
    // for the installed program to load.
    void agendaHorario1(const QString& p_Hora, const QString& p_Destino) const;
    // A new, empty destination folder, with a path short enough for UC_BACKUP's columns.
    QString novoDestino();
    // The text of one slot's last run in UC_BACKUP (its only row), empty when null.
    QString ultimoBackup(const QString& p_Coluna) const;
    // Today's log of the program folder.
    QString log() const;
    void limpaLog() const;
    // Rows in a table of the main and of the user database, so a restore can be compared.
    void preencheDados(int p_Linhas) const;
    // The rows of the backup history in the main database, oldest first (none without the
    // table).
    QList<QVariantMap> historico() const;
    // Scratch databases of the verification left in the suite folder.
    QStringList bancosDeVerificacao() const;

private:
    QTemporaryDir FDestinos;
    int FDestinosCriados = 0;
    PastaSuiteTeste FSuite;
    TDMLocal_Server FServidor;
    TDMLocal_Server_Usuario FUsuario;
    TExclusaoBackups FExclusao;
    std::unique_ptr<TBackUp> FMotor;
};

// The support account of the report e-mails on a local SMTP server (STARTTLS, AUTH LOGIN),
// started and trusted for the whole test program.
class ContaSuporteTeste : public ServidorSmtpTeste {
public:
    ContaSuporteTeste();
    // Points the deployment settings at this account and p_Motor's reports to p_Destinatario.
    void configura(TBackUp& p_Motor, const QString& p_Destinatario) const;
};

namespace RestauracaoTeste {
// What a table holds, row by row in key order, as one digest.
QByteArray resumoTabela(const QString& p_Banco, const QString& p_Consulta);
// Restores the backup file through the service manager into a new database beside the test
// databases and answers its "127.0.0.1:path", or raises with the service's message. The
// database is dropped by removeRestaurado.
QString restaura(const QString& p_ArquivoBackup);
void removeRestaurado(const QString& p_Banco);
QByteArray md5(const QString& p_Arquivo);
// The user tables of a database and the rows they hold, counted here.
struct Contagem {
    int tabelas = 0;
    qint64 registros = 0;
};
Contagem conta(const QString& p_Banco);
} // namespace RestauracaoTeste

// Last week's file of a weekday, 1 MiB, in the destination folder and in the suite folder: a run
// that fails must leave both whole.
struct SemanaPassada {
    SemanaPassada(const QString& p_Destino, const QString& p_PastaSuite, const QString& p_Arquivo)
        : NoDestino(p_Destino + u'/' + p_Arquivo), NoServidor(p_PastaSuite + p_Arquivo) {
        escreve(NoDestino, QByteArray(1 << 20, 'v'));
        escreve(NoServidor, QByteArray(1 << 20, 'v'));
        Md5 = RestauracaoTeste::md5(NoDestino);
    }
    QString NoDestino;
    QString NoServidor;
    QByteArray Md5;
};
