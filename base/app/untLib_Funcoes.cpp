#include "base/app/untLib_Funcoes.h"

#include "base/app/untRelogio.h"
#include "base/platform/Windows1252.h"
#include "base/platform/untIniFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <stdexcept>

namespace {
// An empty string means no override. Being local to the function, it is built on first use,
// whatever the order in which other statics are initialized.
QString& pastaDefinida() {
    static QString pasta;
    return pasta;
}

QString comBarraFinal(QString pasta) {
    if (!pasta.endsWith(u'/'))
        pasta += u'/';
    return pasta;
}

bool mesmoExecutavel(const QString& procurado, const QString& candidato) {
    // An unreadable "exe" link yields an empty candidate, which must not count as a name.
    // Otherwise the full path or just its last component may match: "servidor" finds
    // "/opt/bin/Servidor".
    if (candidato.isEmpty())
        return false;
    return QString::compare(procurado, candidato, Qt::CaseInsensitive) == 0 ||
           QString::compare(procurado, QFileInfo(candidato).fileName(), Qt::CaseInsensitive) == 0;
}

// The executable's path where the kernel lets us read it, else the process's own view of it.
QStringList nomesDoProcesso(const QString& pastaProcesso) {
    QStringList nomes;
    nomes << QFileInfo(pastaProcesso + QStringLiteral("/exe")).symLinkTarget();
    QFile comm(pastaProcesso + QStringLiteral("/comm"));
    if (comm.open(QIODevice::ReadOnly))
        nomes << QString::fromLocal8Bit(comm.readAll()).trimmed();
    // The kernel cuts "comm" to 15 characters, so a longer name can be recognized only by the link
    // or by this command line. Its arguments are separated by NUL bytes; the first is the program
    // as it was started.
    QFile linha(pastaProcesso + QStringLiteral("/cmdline"));
    if (linha.open(QIODevice::ReadOnly))
        nomes << QString::fromLocal8Bit(linha.readAll().split('\0').value(0));
    return nomes;
}

int inteiro(const QString& texto) {
    bool ok = false;
    const int valor = texto.trimmed().toInt(&ok);
    if (!ok)
        throw std::invalid_argument(
            QStringLiteral("'%1' não é um valor inteiro válido").arg(texto).toStdString());
    return valor;
}

} // namespace

void GravaLog(const QString& p_Texto, const QString& p_Ativo, bool p_LogServidor) {
    if (p_Ativo != QLatin1String("S"))
        return;
    const QString pasta = PastaAplicacao() + QStringLiteral("LOG");
    if (!QDir().mkpath(pasta))
        throw std::runtime_error(
            QStringLiteral("Não foi possível criar a pasta %1.").arg(pasta).toStdString());
    // Read once, so that the file's date and the line's time agree even when the call falls on
    // midnight.
    const QDateTime agora = Relogio::agora();
    const QString nome = (p_LogServidor ? QStringLiteral("/Log_Srv") : QStringLiteral("/Log_")) +
                         agora.toString(QStringLiteral("ddMMyyyy")) + QStringLiteral(".txt");
    QFile arquivo(pasta + nome);
    if (!arquivo.open(QIODevice::WriteOnly | QIODevice::Append))
        throw std::runtime_error(QStringLiteral("Não foi possível gravar o arquivo %1.")
                                     .arg(arquivo.fileName())
                                     .toStdString());
    QString linhas = agora.toString(QStringLiteral("hh:mm:ss")) + QStringLiteral("  ") + p_Texto +
                     QStringLiteral("\r\n");
    if (p_Texto.contains(QLatin1String("SISTEMA FINALIZADO")))
        linhas += QStringLiteral("   \r\n");
    const QByteArray bytes = Windows1252::codifica(linhas);
    if (arquivo.write(bytes) != bytes.size())
        throw std::runtime_error(QStringLiteral("Não foi possível gravar o arquivo %1.")
                                     .arg(arquivo.fileName())
                                     .toStdString());
}

bool ProcessoAtivo(const QString& p_Executavel) {
    const QDir proc(QStringLiteral("/proc"));
    const QStringList entradas = proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entrada : entradas) {
        // Only the entries of /proc whose names are numbers are processes; the other folders are
        // skipped.
        bool numero = false;
        entrada.toInt(&numero);
        if (!numero)
            continue;
        for (const QString& nome : nomesDoProcesso(proc.filePath(entrada)))
            if (mesmoExecutavel(p_Executavel, nome))
                return true;
    }
    return false;
}

QString LeIni(const QString& p_Arquivo, const QString& p_Secao, const QString& p_Chave,
              const QString& p_Padrao) {
    return TIniFile(p_Arquivo).ReadString(p_Secao, p_Chave, p_Padrao);
}

QString PastaAplicacao() {
    if (!pastaDefinida().isEmpty())
        return pastaDefinida();
    return comBarraFinal(QCoreApplication::applicationDirPath());
}

void DefinePastaAplicacao(const QString& p_Pasta) {
    pastaDefinida() = p_Pasta.isEmpty() ? QString() : comBarraFinal(p_Pasta);
}

QString TipoSistemaDaPasta(const QString& p_Pasta) {
    const QString pasta = p_Pasta.toUpper();
    // The order of this list decides, not the position in the path: "/norvel/pryne" gives "PRYNE".
    for (const char* tipo : {"PRYNE", "NORVEL", "TABRIM", "ZUQA"})
        if (pasta.contains(QLatin1String(tipo)))
            return QString::fromLatin1(tipo);
    return QString();
}

QString TextoSQL(const QString& p_Valor) {
    // D'Avila becomes 'D''Avila'. An empty value becomes '', an empty literal and not NULL.
    return u'\'' + QString(p_Valor).replace(u'\'', QStringLiteral("''")) + u'\'';
}

QString IdentificadorSQL(const QString& p_Nome) {
    return u'"' + QString(p_Nome).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

QString FormataDataHoraBanco(const QDateTime& p_DataHora) {
    return p_DataHora.toString(QStringLiteral("yyyy/MM/dd hh:mm:ss"));
}

double HoraParaDecimal(const QString& p_Hora) {
    const QString hora = p_Hora.trimmed();
    if (hora == QLatin1String(":"))
        return 0;
    // Hours come from positions 0-1 and minutes from 3-4, so "08:30" gives 8 + 30 / 60.0 = 8.5.
    // Dividing by 60 as an integer would lose the fraction.
    return inteiro(hora.mid(0, 2)) + inteiro(hora.mid(3, 2)) / 60.0;
}

void DescartaMensagensMouse() {
    for (QEvent::Type tipo : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                              QEvent::MouseButtonDblClick, QEvent::MouseMove, QEvent::Wheel})
        QCoreApplication::removePostedEvents(nullptr, tipo);
}
