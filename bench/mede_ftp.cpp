// A 200 MB download over TLS from a local vsftpd through the program's FTP client, checked
// against its expected size and SHA-256, against `curl -o` of the same file from the same
// server followed by `sha256sum`, alternating, three of each; the best of each counts. Also
// the longest wait between two ticks of a 1 ms timer of the event loop while the program
// downloads.
//   mede_ftp [megabytes]   (default 200; needs root, as the test FTP server does)

#include "engines/update/untClienteFtp.h"
#include "tests/support/untServidorFtpTeste.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <unistd.h>

namespace {
// curlMs spells this folder again by hand in its URL, so the two must change together.
const QString kPasta = QStringLiteral("/httpdocs/norvel_2012");
const QString kArquivo = QStringLiteral("grande.bin");

struct Medida {
    qint64 ms = 0;
    qint64 maiorIntervaloMs = 0;
};

// The password goes to curl on its standard input, never on its command line; then sha256sum
// checks the file.
qint64 curlMs(const ServidorFtpTeste& p_Servidor, const QString& p_Destino,
              const QByteArray& p_Sha256) {
    // The clock starts before curl does, so the start-up of both processes counts in the result.
    QProcess curl;
    QElapsedTimer tempo;
    tempo.start();
    // With --ssl-reqd curl fails rather than fall back to plain FTP, and "-K -" makes it read the
    // user and URL from standard input. The singlecwd method changes to the folder in one command
    // instead of one per path level.
    curl.start(QStringLiteral("curl"),
               {"-s", "-S", "--ssl-reqd", "--cacert", p_Servidor.certificado(), "--ftp-method",
                "singlecwd", "-K", "-", "-o", p_Destino});
    // The %2F makes the path absolute; without it the server would look below the login folder.
    curl.write("user = \"" +
               (ServidorFtpTeste::usuario() + u':' + ServidorFtpTeste::senha()).toUtf8() +
               "\"\nurl = \"ftp://127.0.0.1:" + QByteArray::number(p_Servidor.porta()) +
               "/%2Fhttpdocs/norvel_2012/" + kArquivo.toUtf8() + "\"\n");
    // curl reads its configuration up to end of file, so without this close it would keep waiting,
    // and so would the unlimited wait below.
    curl.closeWriteChannel();
    curl.waitForFinished(-1);
    QProcess sha256sum;
    sha256sum.start(QStringLiteral("sha256sum"), {p_Destino});
    sha256sum.waitForFinished(-1);
    const qint64 ms = tempo.elapsed();
    if (curl.exitCode() != 0)
        std::fprintf(stderr, "curl falhou: %s\n", curl.readAllStandardError().constData());
    // sha256sum prints the hex digest before the file name, so comparing the start of its output
    // is enough.
    if (!sha256sum.readAllStandardOutput().startsWith(p_Sha256.toHex()))
        std::fprintf(stderr, "sha256sum: o arquivo do curl não confere\n");
    return ms;
}

// A new client serves each call, so connecting, logging in and disconnecting are inside the
// measured time, as they are for curl.
Medida programa(const ServidorFtpTeste& p_Servidor, const QString& p_Destino,
                const TArquivoEsperado& p_Esperado) {
    TClienteFtp ftp;
    ftp.ArquivoAutoridades = p_Servidor.certificado();
    ftp.Host = QStringLiteral("127.0.0.1");
    ftp.Port = p_Servidor.porta();
    ftp.Username = ServidorFtpTeste::usuario();
    ftp.Password = ServidorFtpTeste::senha();
    Medida medida;
    QElapsedTimer desdeTique;
    QTimer relogio;
    relogio.setTimerType(Qt::PreciseTimer);
    // restart() returns the time since the previous tick and begins the next gap. Ticks arrive
    // only when events are processed on this thread during the client's calls, so a stretch that
    // blocks the loop shows up as one long gap.
    QObject::connect(&relogio, &QTimer::timeout, [&] {
        medida.maiorIntervaloMs = std::max(medida.maiorIntervaloMs, desdeTique.restart());
    });
    QElapsedTimer tempo;
    tempo.start();
    desdeTique.start();
    relogio.start(1);
    ftp.Connect();
    ftp.ChangeDir(kPasta);
    ftp.Get(kArquivo, p_Destino, true, p_Esperado);
    ftp.Disconnect();
    // The gap still open at the end has no tick to close it. With the last tick at 5 ms and the
    // end at 90 ms, the 85 ms between them would otherwise be lost.
    medida.maiorIntervaloMs = std::max(medida.maiorIntervaloMs, desdeTique.elapsed());
    relogio.stop();
    medida.ms = tempo.elapsed();
    return medida;
}
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const qint64 megabytes = argc > 1 ? QByteArray(argv[1]).toLongLong() : 200;
    ServidorFtpTeste servidor;
    servidor.inicia();
    // The shift counts in units of 1,048,576 bytes, so 200 gives 209,715,200 bytes. They can start
    // uninitialized because the generator overwrites them all: the size is a multiple of 4, and no
    // tail is left over from the 32-bit fill.
    QByteArray dados(megabytes << 20, Qt::Uninitialized);
    QRandomGenerator(11).fillRange(reinterpret_cast<quint32*>(dados.data()),
                                   dados.size() / qsizetype(sizeof(quint32)));
    servidor.grava(kPasta + u'/' + kArquivo, dados);
    // Size and digest must be taken before the buffer is cleared below, which frees that memory
    // before the timed runs.
    const TArquivoEsperado esperado{dados.size(),
                                    QCryptographicHash::hash(dados, QCryptographicHash::Sha256)};
    dados.clear();
    QTemporaryDir destino;
    const QString doPrograma = destino.filePath(QStringLiteral("programa.bin"));
    const QString doCurl = destino.filePath(QStringLiteral("curl.bin"));

    qint64 melhorCurl = -1;
    Medida melhor{-1, 0};
    qint64 maiorIntervalo = 0;
    // A negative value means no time yet: menor(-1, 900) gives 900, then menor(900, 850) gives
    // 850.
    auto menor = [](qint64 atual, qint64 novo) { return atual < 0 ? novo : std::min(atual, novo); };
    // Even rounds run the program and odd ones curl. Each round removes both files and flushes
    // pending writes to disk first, so that one download's leftovers do not weigh on the next.
    for (int rodada = 0; rodada < 6; ++rodada) {
        QFile::remove(doPrograma);
        QFile::remove(doCurl);
        ::sync();
        if (rodada % 2 == 0) {
            const Medida m = programa(servidor, doPrograma, esperado);
            if (melhor.ms < 0 || m.ms < melhor.ms)
                melhor = m;
            // The longest gap is kept over all the program's runs, while melhor holds only the
            // fastest one.
            maiorIntervalo = std::max(maiorIntervalo, m.maiorIntervaloMs);
            std::printf("programa: %lld ms (maior intervalo entre tiques: %lld ms)\n", m.ms,
                        m.maiorIntervaloMs);
        } else {
            const qint64 c = curlMs(servidor, doCurl, esperado.Sha256);
            melhorCurl = menor(melhorCurl, c);
            std::printf("curl -o + sha256sum: %lld ms\n", c);
        }
    }
    // Below 1 the program is faster: 900 ms against 1000 ms prints 0.900.
    std::printf("download de %lld MB com TLS e conferência: programa / (curl -o + sha256sum): "
                "%.3f  (%lld ms / %lld ms)\n",
                megabytes, double(melhor.ms) / double(melhorCurl), melhor.ms, melhorCurl);
    std::printf("maior intervalo do laço de eventos durante os downloads: %lld ms\n",
                maiorIntervalo);
    return 0;
}
