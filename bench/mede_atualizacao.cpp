// Times the database update and the storing of an archive, for bench/atualizacao.
//   mede_atualizacao gera <pasta> <arquivo.sql>   one version of 100 parts of 100 statements,
//                                                  as a script file and as an isql-fb script
//   mede_atualizacao aplica <banco> <pasta>        the version applied from <pasta>/UPDATE
//   mede_atualizacao arquivo <banco> <zip>         the archive stored in UC_VERSAO, read back
//                                                  and unpacked, with each step's peak memory
// <pasta> is a folder whose path holds NORVEL. The password comes from ISC_PASSWORD.

#include "base/app/untConfiguracaoImplantacao.h"
#include "base/app/untLib_Funcoes.h"
#include "base/database/untDMLocal_Server.h"
#include "base/database/untFirebird.h"
#include "base/update/untArquivoZip.h"
#include "engines/update/untAtualizaBanco.h"
#include "engines/update/untAtualizaDiduvu.h"
#include "engines/update/untAtualizaModulos.h"
#include "engines/update/untClienteFtp.h"
#include "engines/update/untMIRAXUpdate.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <cstdio>

namespace {
constexpr int kPartes = 100;
constexpr int kComandos = 100;
const QString kVersao = QStringLiteral("1.0.1");

QString comando(int p_Parte, int p_Linha) {
    const int id = p_Parte * 1000 + p_Linha;
    return QStringLiteral("INSERT INTO BENCH (ID, TEXTO) VALUES (%1, 'parte %2 linha %3')")
        .arg(id)
        .arg(p_Parte)
        .arg(p_Linha);
}

// Both files receive the same statements in the same order, so the two ways of applying them do
// comparable work. A folder that could not be created shows up as a failed open and exit code 1.
int gera(const QString& p_Pasta, const QString& p_Sql) {
    QDir().mkpath(p_Pasta + QStringLiteral("/UPDATE"));
    QFile ini(p_Pasta + QStringLiteral("/UPDATE/") + NomeScriptVersao("script_mirax_", kVersao));
    QFile sql(p_Sql);
    if (!ini.open(QIODevice::WriteOnly) || !sql.open(QIODevice::WriteOnly))
        return 1;
    ini.write(("[" + kVersao + "]\r\n").toLatin1());
    for (int i = 1; i <= kPartes; ++i) {
        for (int j = 1; j <= kComandos; ++j) {
            ini.write(QStringLiteral("S%1_%2=%3 |#|@|*|\r\n")
                          .arg(i)
                          .arg(j)
                          .arg(comando(i, j))
                          .toLatin1());
            sql.write((comando(i, j) + QStringLiteral(";\n")).toLatin1());
        }
        // Every part of the isql-fb script ends with its own version update and commit, so that
        // script commits 100 times rather than once at the end.
        sql.write(("UPDATE VERSAOBD SET VERSAOBANCO = '" + kVersao + "';\nCOMMIT;\n").toLatin1());
    }
    return 0;
}

long campoStatusKB(const char* p_Campo) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& linha : status.readAll().split('\n'))
        if (linha.startsWith(p_Campo))
            return linha.mid(qstrlen(p_Campo)).trimmed().split(' ').value(0).toLong();
    return -1;
}

// The peak resident size is reset to the current one (clear_refs 5) before each step, so each
// step's figure is its own growth over the idle process.
long zeraPico() {
    QFile limpa(QStringLiteral("/proc/self/clear_refs"));
    if (!limpa.open(QIODevice::WriteOnly) || limpa.write("5") != 1)
        return -1;
    limpa.close();
    return campoStatusKB("VmRSS:");
}

long crescimentoPicoKB(long p_OciosoKB) {
    return campoStatusKB("VmHWM:") - p_OciosoKB;
}

int aplica(const QString& p_Pasta) {
    DefinePastaAplicacao(p_Pasta + u'/');
    TMIRAXUpdate update;
    // The local version is set one step behind the one gera wrote, which names the script in the
    // UPDATE folder.
    update.FVERSAOBANCOLOCAL = QStringLiteral("1.0.0");
    update.FVERSAOBANCOINTERNET = kVersao;
    TClienteFtp ftp;
    TListaLogAtualizacao log;
    quint32 bytes = 0;
    QElapsedTimer tempo;
    // Started after the objects are built, so the time covers the update call alone.
    tempo.start();
    if (!TMIRAXUpdate::AtualizaBancoDeDados(update, ftp, log, true, bytes)) {
        std::fprintf(stderr, "atualização incompleta\n");
        return 1;
    }
    std::printf("programa_ms=%lld\n", tempo.elapsed());
    return 0;
}

// Stores the archive, then reads it back into a file and unpacks its module, as a terminal
// replacing a program does.
int arquivo(TSQLConnection& p_Conexao, const QString& p_Zip) {
    long ocioso = zeraPico();
    QElapsedTimer tempo;
    tempo.start();
    if (!GravaArquivoVersao(1, QStringLiteral("1.0.0.1"), p_Zip)) {
        std::fprintf(stderr, "arquivo não gravado\n");
        return 1;
    }
    const qint64 gravacao = tempo.elapsed();
    const long picoGravacao = crescimentoPicoKB(ocioso);

    const QString lido = p_Zip + QStringLiteral(".lido");
    const QString pasta = p_Zip + QStringLiteral(".saida");
    QDir().mkpath(pasta);
    ocioso = zeraPico();
    tempo.restart();
    if (!TAtualizaDiduvu::GravaArquivoRegistrado(p_Conexao, QStringLiteral("MODULO.EXE"), lido)) {
        std::fprintf(stderr, "arquivo não lido\n");
        return 1;
    }
    TArquivoZip zip(lido);
    zip.Verifica();
    zip.Extrai(QStringLiteral("MODULO.EXE"), pasta);
    const qint64 leitura = tempo.elapsed();
    const long picoLeitura = crescimentoPicoKB(ocioso);
    std::printf("gravação %lld ms, pico %ld MB acima do ocioso; leitura e extração %lld ms, pico "
                "%ld MB acima do ocioso (alvo <= 40 MB)\n",
                gravacao, picoGravacao / 1024, leitura, picoLeitura / 1024);
    return 0;
}
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() != 3) {
        std::fprintf(stderr, "uso: mede_atualizacao gera|aplica|arquivo ...\n");
        return 2;
    }
    if (args[0] == QLatin1String("gera"))
        return gera(args[1], args[2]);
    TConfiguracaoImplantacao c;
    c.SenhaAdministradorFirebird = qEnvironmentVariable("ISC_PASSWORD");
    TConfiguracaoImplantacao::Define(c);
    TDMLocal_Server servidor;
    TFirebird::ConfiguraConexao(servidor.SQLCon_Local_Server, args[1], QStringLiteral("ISO8859_1"));
    return args[0] == QLatin1String("aplica") ? aplica(args[2])
                                              : arquivo(servidor.SQLCon_Local_Server, args[2]);
}
