/*
 * Holds the incremental backup's settings in one shared copy in memory, mirrored in a section of
 * the terminal's INI file. Cria fills the copy from the file, Valores hands out a snapshot of it,
 * and Grava replaces it and writes it back, so Cria has to run before Valores can reflect the
 * file. Which terminal owns the backup is asked of the database instead.
 */
#include "app/untLigacaoBackupIncremental.h"

#include "app/untIniDiduvu.h"
#include "app/untLib_Funcoes.h"
#include "platform/untIniFile.h"

#include <QFileInfo>

namespace {
const QString kSecao = QStringLiteral("BACKUP_INCREMENTAL");

// Built on first use with the struct's defaults, which is what Valores returns until Cria or Grava
// runs.
TValoresIncremental& valores() {
    static TValoresIncremental v;
    return v;
}

// Missing or not a number: the half hour.
int intervaloLido(const QString& p_Texto) {
    bool ok = false;
    const int valor = p_Texto.trimmed().toInt(&ok);
    return ok ? valor : 1800000;
}
} // namespace

namespace LigacaoBackupIncremental {
bool EhTerminalIncremental(TSQLConnection& p_Conexao, const QString& p_Identidade) {
    const TAberturaConexao aberta(p_Conexao);
    TSQLQuery consulta(p_Conexao, QStringLiteral("SELECT CAMPO_VAR FROM PARAMETRO_SISTEMA WHERE "
                                                 "ID_PARAMETRO = 12"));
    consulta.Open();
    const QString terminal =
        consulta.Eof() ? QString() : consulta.FieldByName(QStringLiteral("CAMPO_VAR")).toString();
    consulta.Close();
    // The empty check keeps a missing row or a blank value from matching a blank p_Identidade.
    return !terminal.isEmpty() && terminal == p_Identidade;
}

void Cria(QObject* p_Dono, const QString& p_TipoServidor, const QString& p_EmailBackup) {
    Q_UNUSED(p_Dono);
    Q_UNUSED(p_TipoServidor);
    Q_UNUSED(p_EmailBackup);
    TValoresIncremental& v = valores();
    const TIniFile ini(ArquivoIniDiduvu());
    v.Destino = ini.ReadString(kSecao, QStringLiteral("DESTINO_BACKUP"), QString());
    v.UnidPasta = ini.ReadString(kSecao, QStringLiteral("UNID_PASTA"), QString());
    v.Intervalo = intervaloLido(ini.ReadString(kSecao, QStringLiteral("INTERVALO"), QString()));
    // Not stored in the file but worked out from it: a destination, a nonzero interval and the
    // service tool on disk are all needed. Unreadable interval text becomes 1800000, so only a
    // written zero switches it off this way.
    v.Habilitado = !v.Destino.isEmpty() && v.Intervalo != 0 && QFileInfo::exists(ArquivoFbsvcmgr());
}

TValoresIncremental Valores() {
    return valores();
}

void Grava(const TValoresIncremental& p_Valores) {
    valores() = p_Valores;
    TIniFile ini(ArquivoIniDiduvu());
    ini.WriteString(kSecao, QStringLiteral("DESTINO_BACKUP"), p_Valores.Destino);
    ini.WriteString(kSecao, QStringLiteral("UNID_PASTA"), p_Valores.UnidPasta);
    ini.WriteInteger(kSecao, QStringLiteral("INTERVALO"), p_Valores.Intervalo);
}

void SetTimer(bool p_Ligado) {
    Q_UNUSED(p_Ligado);
}

QString ArquivoFbsvcmgr() {
    return PastaAplicacao() + QStringLiteral("fbsvcmgr");
}
} // namespace LigacaoBackupIncremental
