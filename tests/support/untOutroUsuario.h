#pragma once

#include <QString>
#include <functional>
#include <sys/types.h>

// What only a user without root's powers meets (a file it may not read), for tests that run as
// root: the work runs in a child process under the user "nobody".
namespace OutroUsuario {
// False when the test cannot switch users (it is not running as root).
bool disponivel();
uid_t uid();
gid_t gid();
// Gives the file or folder to "nobody".
bool entrega(const QString& p_Caminho);
// Runs p_Trabalho as "nobody" and answers the text it returned.
QString executa(const std::function<QString()>& p_Trabalho);
} // namespace OutroUsuario
