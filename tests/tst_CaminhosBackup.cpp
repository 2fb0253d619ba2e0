/*
 * Table-driven Qt tests compare the strings returned by the backup naming and path functions with
 * literal expected values. Qt runs the slot ending in _data first to fill a table, then calls the
 * slot of the same base name once per row, where QFETCH reads the columns by name and type. A
 * column's name and type must therefore agree in both slots. The tests run from the parts of a
 * file name up to whole paths and their local equivalents, and no row depends on another.
 */
#include "base/platform/untMapeamentoCaminhos.h"
#include "engines/backup/untCaminhosBackup.h"

#include <QTest>

// The names and paths of a full backup: the weekday's suffix, the file's base name for each
// product line, the server-side and local paths of each server type, and the mapping of
// Windows shares and drives to local folders.
class TstCaminhosBackup : public QObject {
    Q_OBJECT

private slots:
    void sufixoDiaSemana_data() {
        QTest::addColumn<QDate>("data");
        QTest::addColumn<QString>("sufixo");
        // Monday comes first because the loop starts on a Monday: dia = 6 gives 7 January 2024, a
        // Sunday, and "_DOM.FBK". Reordering the array breaks that pairing.
        const char* const sufixos[] = {"_SEG.FBK", "_TER.FBK", "_QUA.FBK", "_QUI.FBK",
                                       "_SEX.FBK", "_SAB.FBK", "_DOM.FBK"};
        for (int dia = 0; dia < 7; ++dia) {
            const QDate data = QDate(2024, 1, 1).addDays(dia); // a Monday
            QTest::newRow(sufixos[dia]) << data << QString::fromLatin1(sufixos[dia]);
        }
    }

    void sufixoDiaSemana() {
        QFETCH(QDate, data);
        QFETCH(QString, sufixo);
        QCOMPARE(SufixoDiaSemana(data), sufixo);
    }

    void nomeDoArquivo_data() {
        QTest::addColumn<QString>("sistema");
        QTest::addColumn<QString>("banco");
        QTest::addColumn<QString>("linha");
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("base");
        QTest::newRow("NORVEL") << "NORVEL"
                                << "MIRAX"
                                << "Database=srv:C:\\MIRAX\\MIRAX.FDB"
                                << "srv"
                                << "MIRAX";
        QTest::newRow("NORVEL usuários") << "NORVEL"
                                         << "USUARIO"
                                         << "Database=srv:C:\\MIRAX\\USUARIO.FDB"
                                         << "srv"
                                         << "USUARIO";
        // The expected name comes neither from the database name, MIRAX, nor from the file, P.FDB:
        // this product line has a fixed one, as does ZUQA below.
        QTest::newRow("PRYNE") << "PRYNE"
                               << "MIRAX"
                               << "Database=srv:/dados/P.FDB"
                               << "srv"
                               << "PRYNE2";
        QTest::newRow("ZUQA") << "ZUQA"
                              << "MIRAX"
                              << "Database=127.0.0.1:/z/Z.FDB"
                              << "127.0.0.1"
                              << "ZUQA";
        // For TABRIM the base name follows the path instead of the database name, so the three
        // rows cover a slash path, a backslash path and an alias with neither folder nor
        // extension.
        QTest::newRow("TABRIM Linux") << "TABRIM"
                                      << "MIRAX"
                                      << "Database=srv:/dados/BDTABRIM.FDB"
                                      << "srv"
                                      << "BDTABRIM";
        QTest::newRow("TABRIM Windows") << "TABRIM"
                                        << "MIRAX"
                                        << "Database=srv:D:\\Tab\\BDTABRIM.FDB"
                                        << "srv"
                                        << "BDTABRIM";
        QTest::newRow("TABRIM alias") << "TABRIM"
                                      << "MIRAX"
                                      << "Database=srv:TABRIM"
                                      << "srv"
                                      << "TABRIM";
    }

    void nomeDoArquivo() {
        QFETCH(QString, sistema);
        QFETCH(QString, banco);
        QFETCH(QString, linha);
        QFETCH(QString, host);
        QFETCH(QString, base);
        const TBancoServidor servidor = SeparaLinhaDatabase(linha);
        QCOMPARE(servidor.Host, host);
        // indexOf finds the first colon, so a drive's own colon stays in the path:
        // "Database=srv:D:\Tab\BDTABRIM.FDB" must give "D:\Tab\BDTABRIM.FDB". A row without a
        // colon would expect the whole line here.
        QCOMPARE(servidor.Caminho, linha.mid(linha.indexOf(u':') + 1));
        // The path comes from the split just checked, not from the row; a failed QCOMPARE leaves
        // the function, so this line runs only on a correct split.
        QCOMPARE(NomeBaseBackup(sistema, banco, servidor.Caminho), base);
    }

    // The server-side name and the network path of a backup file for every kind of server.
    void caminhos_data() {
        QTest::addColumn<QString>("pastaServidor");
        QTest::addColumn<QString>("servidor");
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QString>("unidade");
        QTest::addColumn<QString>("barra");
        QTest::addColumn<QString>("noServidor");
        QTest::addColumn<QString>("rede");
        const QString unc = QStringLiteral("\\\\SRV\\MIRAX\\");
        // The share's host gives way to the root folder in the server-side name. In the network
        // path the two leading backslashes stay, while the later separators become the given one.
        QTest::newRow("Linux, raiz dados") << unc << "SRV"
                                           << "L"
                                           << "dados"
                                           << "/"
                                           << "/dados/MIRAX/MIRAX_SEG.FBK"
                                           << "\\\\SRV/MIRAX/MIRAX_SEG.FBK";
        // An empty root must not leave a doubled slash at the start.
        QTest::newRow("Linux, sem raiz") << unc << "SRV"
                                         << "L"
                                         << ""
                                         << "/"
                                         << "/MIRAX/MIRAX_SEG.FBK"
                                         << "\\\\SRV/MIRAX/MIRAX_SEG.FBK";
        // In the server-side name only the leading separator follows the backslash given; the rest
        // stay slashes.
        QTest::newRow("Linux, barra invertida") << unc << "SRV"
                                                << "L"
                                                << "dados"
                                                << "\\"
                                                << "\\dados/MIRAX/MIRAX_SEG.FBK"
                                                << "\\\\SRV\\MIRAX\\MIRAX_SEG.FBK";
        // With a loopback server the folder is already local, so the root is not put in front: no
        // "/srv/srv/MIRAX".
        QTest::newRow("Linux, pasta local") << "/srv/MIRAX/NORVEL/"
                                            << "127.0.0.1"
                                            << "L"
                                            << "srv"
                                            << "/"
                                            << "/srv/MIRAX/NORVEL/MIRAX_SEG.FBK"
                                            << "/srv/MIRAX/NORVEL/MIRAX_SEG.FBK";
        QTest::newRow("LOCALHOST com raiz, Linux") << "/opt/MIRAX/NORVEL/"
                                                   << "LOCALHOST"
                                                   << "L"
                                                   << "dados"
                                                   << "/"
                                                   << "/opt/MIRAX/NORVEL/MIRAX_SEG.FBK"
                                                   << "/opt/MIRAX/NORVEL/MIRAX_SEG.FBK";
        // The folder's own C: wins over the D: given, and the server-side name turns to slashes
        // while the other path keeps its backslashes.
        QTest::newRow("LOCALHOST com unidade, Windows") << "C:\\MIRAX\\NORVEL\\"
                                                        << "LOCALHOST"
                                                        << "W"
                                                        << "D:"
                                                        << "\\"
                                                        << "C:/MIRAX/NORVEL/MIRAX_SEG.FBK"
                                                        << "C:\\MIRAX\\NORVEL\\MIRAX_SEG.FBK";
        // The comparison with LOCALHOST is case-sensitive, so this row expects the same paths as
        // the remote "Linux, raiz dados" row.
        QTest::newRow("localhost minúsculo não é LOCALHOST") << unc << "localhost"
                                                             << "L"
                                                             << "dados"
                                                             << "/"
                                                             << "/dados/MIRAX/MIRAX_SEG.FBK"
                                                             << "\\\\SRV/MIRAX/MIRAX_SEG.FBK";
        // Without a drive the server-side name remains a share path, with slashes after the
        // leading pair of backslashes.
        QTest::newRow("Windows, drive C:") << unc << "SRV"
                                           << "W"
                                           << ""
                                           << "\\"
                                           << "\\\\SRV/MIRAX/MIRAX_SEG.FBK"
                                           << "\\\\SRV\\MIRAX\\MIRAX_SEG.FBK";
        // The drive replaces the "\\SRV" part, which leaves a path local to the server.
        QTest::newRow("Windows, drive D:") << unc << "SRV"
                                           << "W"
                                           << "D:"
                                           << "\\"
                                           << "D:\\MIRAX\\MIRAX_SEG.FBK"
                                           << "\\\\SRV\\MIRAX\\MIRAX_SEG.FBK";
        // The root is not applied when the folder has no MIRAX part: both results are just the
        // folder followed by the file name.
        QTest::newRow("Linux, sem MIRAX no caminho") << "/srv/dados/"
                                                     << "SRV"
                                                     << "L"
                                                     << "raiz"
                                                     << "/"
                                                     << "/srv/dados/PRYNE2_SEG.FBK"
                                                     << "/srv/dados/PRYNE2_SEG.FBK";
    }

    void caminhos() {
        QFETCH(QString, pastaServidor);
        QFETCH(QString, servidor);
        QFETCH(QString, tipo);
        QFETCH(QString, unidade);
        QFETCH(QString, barra);
        QFETCH(QString, noServidor);
        QFETCH(QString, rede);
        // The input file name is picked from the expected result, so a new row with any other file
        // name needs a change here too.
        const QString arquivo = noServidor.endsWith(QLatin1String("PRYNE2_SEG.FBK"))
                                    ? QStringLiteral("PRYNE2_SEG.FBK")
                                    : QStringLiteral("MIRAX_SEG.FBK");
        const TCaminhosBackup c =
            MontaCaminhosBackup({pastaServidor, servidor, tipo, unidade, barra}, arquivo);
        QCOMPARE(c.ArquivoBackup, noServidor);
        QCOMPARE(c.CaminhoRede, rede);
    }

    void mapeamento_data() {
        QTest::addColumn<QString>("caminho");
        QTest::addColumn<QString>("local");
        QTest::newRow("local fica") << "/home/bkp"
                                    << "/home/bkp";
        QTest::newRow("compartilhamento") << "\\\\SRV\\MIRAX\\MIRAX_SEG.FBK"
                                          << "/mnt/mirax/MIRAX_SEG.FBK";
        // Matching ignores case and treats both separators alike; the remainder comes out with
        // slashes.
        QTest::newRow("barras misturadas") << "\\\\srv/mirax/NORVEL\\X.FBK"
                                           << "/mnt/mirax/NORVEL/X.FBK";
        // Two entries match this path; the shorter one would give "/mnt/mirax/BKP/a".
        QTest::newRow("o mais longo vence") << "\\\\SRV\\MIRAX\\BKP\\a"
                                            << "/mnt/bkp/a";
        QTest::newRow("unidade") << "D:\\Backup"
                                 << "/mnt/d/Backup";
        QTest::newRow("unidade sozinha") << "d:"
                                         << "/mnt/d/";
        // A match must end at a folder boundary. An empty result means that no entry applies,
        // unlike a path that is already local, which returns unchanged.
        QTest::newRow("prefixo não é pasta") << "\\\\SRV\\MIRAXX\\a"
                                             << "";
        QTest::newRow("unidade sem entrada") << "E:\\Backup"
                                             << "";
    }

    void mapeamento() {
        QFETCH(QString, caminho);
        QFETCH(QString, local);
        // The list is deliberately uneven: spaces around an entry, folders with and without a
        // final separator, and an item without "=", which must not disturb the others.
        QCOMPARE(MapeamentoCaminhos::Converte(
                     caminho, QStringLiteral("\\\\SRV\\MIRAX=/mnt/mirax; D:=/mnt/d/ ;"
                                             "\\\\SRV\\MIRAX\\BKP\\=/mnt/bkp;semigual")),
                 local);
    }
};

// The generated main creates no GUI application, so no display is needed. The moc file is included
// after it because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TstCaminhosBackup)
#include "tst_CaminhosBackup.moc"
