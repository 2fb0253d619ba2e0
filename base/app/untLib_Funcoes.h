#pragma once

#include <QDateTime>
#include <QString>

// Appends "hh:mm:ss", two blanks and the text to the day's log file of LOG in the program's
// folder, only when p_Ativo is exactly "S". Raises std::runtime_error when it cannot write.
void GravaLog(const QString& p_Texto, const QString& p_Ativo = QStringLiteral("S"),
              bool p_LogServidor = false);

// Whether a process runs whose executable is named p_Executavel (case ignored).
bool ProcessoAtivo(const QString& p_Executavel);

QString LeIni(const QString& p_Arquivo, const QString& p_Secao, const QString& p_Chave,
              const QString& p_Padrao);

// The folder of the program's executable, with its trailing separator.
QString PastaAplicacao();
// Tests and tools that run the program's routines from another folder point it here.
void DefinePastaAplicacao(const QString& p_Pasta);

// The product line of an installation: the first of "PRYNE", "NORVEL", "TABRIM", "ZUQA" found in
// the folder's path, upper-cased; empty when none is.
QString TipoSistemaDaPasta(const QString& p_Pasta);

// The value as an SQL string literal: single quotes doubled, the whole enclosed in quotes.
QString TextoSQL(const QString& p_Valor);
// A name from the catalogue as an SQL identifier: double quotes doubled, the whole enclosed in
// double quotes, so the name is taken exactly as the server keeps it.
QString IdentificadorSQL(const QString& p_Nome);

// "yyyy/mm/dd hh:mm:ss", the form the suite's SQL statements take.
QString FormataDataHoraBanco(const QDateTime& p_DataHora);

// "hh:mm" as hours with a decimal fraction; the empty field "  :  " is 0.
// Raises std::invalid_argument for characters that are not a number.
double HoraParaDecimal(const QString& p_Hora);

// Drops the mouse events waiting in the thread's queue, so clicks made during long work do
// nothing; the rest of the queue stays as it is, unserved.
void DescartaMensagensMouse();
