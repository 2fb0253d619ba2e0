#pragma once

#include <QString>

// A self-signed certificate for 127.0.0.1 and localhost (PEM, two days), with its key, as the
// tests' TLS servers present it. Raises std::runtime_error when openssl fails.
void CriaCertificadoTeste(const QString& p_Certificado, const QString& p_Chave);
