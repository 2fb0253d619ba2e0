/*
 * Collects what a run of the incremental backup needs and stores the part that can be edited.
 * Carrega joins the settings read by Le, the identity of this terminal, a base name derived from
 * the product line and the open connection, and the server data of the connection file. Settings
 * and terminal copy share one INI section but are written separately, so saving one leaves the
 * other's keys alone.
 */
#include "engines/backup/untConfigIncremental.h"

#include "base/app/untLib_Funcoes.h"
#include "base/app/untLib_Mensagem.h"
#include "base/app/untLib_Rede.h"
#include "base/database/untDMLocal_Server.h"
#include "base/platform/untIniFile.h"

#include <QFileInfo>

namespace {
const QString kSecao = QStringLiteral("BACKUP_INCREMENTAL");

QString valorDatabase() {
    const TDMLocal_Server* modulo = TDMLocal_Server::Instancia();
    // Without a data module the value is empty, and the base name is then worked out from an empty
    // entry.
    return modulo ? modulo->SQLCon_Local_Server.ParamValue(QStringLiteral("Database")) : QString();
}
} // namespace

QString ArquivoIniIncremental() {
    // PastaAplicacao is joined without a separator here and below, so its result has to end with
    // one.
    return PastaAplicacao() + QStringLiteral("MIRAX_DIDUVU.INI");
}

QString ArquivoFbsvcmgr() {
    return PastaAplicacao() + QStringLiteral("fbsvcmgr");
}

void GravaCopiaTerminalIncremental(const QString& p_CampoVar) {
    TIniFile(ArquivoIniIncremental())
        .WriteString(kSecao, QStringLiteral("INCREMENTAL_COMPUTADOR"), p_CampoVar);
}

TAjustesIncremental TAjustesIncremental::Le() {
    const TIniFile ini(ArquivoIniIncremental());
    TAjustesIncremental ajustes;
    ajustes.DESTINO_BACKUP = ini.ReadString(kSecao, QStringLiteral("DESTINO_BACKUP"), QString());
    ajustes.UNID_PASTA = ini.ReadString(kSecao, QStringLiteral("UNID_PASTA"), QString());
    // Read as text, so a missing or malformed entry reaches IntervaloDoTexto as it stands, and
    // that function settles the value.
    ajustes.INTERVALO = RegrasIncremental::IntervaloDoTexto(
        ini.ReadString(kSecao, QStringLiteral("INTERVALO"), QString()));
    return ajustes;
}

void TAjustesIncremental::Grava() const {
    TIniFile ini(ArquivoIniIncremental());
    ini.WriteString(kSecao, QStringLiteral("DESTINO_BACKUP"), DESTINO_BACKUP);
    ini.WriteString(kSecao, QStringLiteral("UNID_PASTA"), UNID_PASTA);
    // Written without a check; an interval that is no choice is only replaced when Le reads it
    // back.
    ini.WriteInteger(kSecao, QStringLiteral("INTERVALO"), INTERVALO);
}

TConfigIncremental TConfigIncremental::Carrega(const QString& p_Tipo_Servidor,
                                               const QString& p_EmailBackup) {
    TConfigIncremental config;
    config.Ajustes = TAjustesIncremental::Le();
    config.Tipo_Servidor = p_Tipo_Servidor;
    config.EmailBackup = p_EmailBackup;
    config.Terminal = RetornaNomeComputadorComMacAddress();
    config.Sistema = TipoSistemaDaPasta(PastaAplicacao());
    // Needs Sistema from the line above, so the two cannot change places.
    config.NomeBase = RegrasIncremental::NomeBaseIncremental(config.Sistema, valorDatabase());
    const QString cliente = PastaAplicacao() + QStringLiteral("MIRAX_CLIENTE.INI");
    // Everything that does not depend on this file is already filled in, so the early return still
    // hands back usable settings. The caller gets no error value, only the empty Servidor and
    // Banco.
    if (!QFileInfo::exists(cliente)) {
        MensagemSistema(QStringLiteral("Arquivo de conexão não localizado."), IconeSistema::Erro);
        return config;
    }
    const TIniFile conexao(cliente);
    config.Servidor =
        conexao.ReadString(QStringLiteral("CLIENTE"), QStringLiteral("SERVIDOR"), QString());
    config.Banco =
        conexao.ReadString(QStringLiteral("CLIENTE"), QStringLiteral("BANCO"), QString());
    return config;
}

bool TConfigIncremental::Completa() const {
    // The destination only has to be named, not to exist. The tool is looked up on disk at each
    // call, so the answer can change during a session. Servidor and Banco are not part of the
    // test.
    return !Ajustes.DESTINO_BACKUP.isEmpty() && Ajustes.INTERVALO != 0 &&
           QFileInfo::exists(ArquivoFbsvcmgr());
}
