#pragma once
// The stand-in's RSA-2048 key pairs, kept in its state folder: its own and the client's for
// the service channel, and the bridge's and a browser extension's for the program's loopback
// bridge; and the client configuration file that points the program at it.

#include "core/crypto/ServiceEnvelope.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace tamsora::standin {

struct PemKeyPair {
    QString privatePem;  // PKCS#8, "BEGIN PRIVATE KEY"
    QString publicPem;  // SubjectPublicKeyInfo, "BEGIN PUBLIC KEY"
};

// A fresh RSA-2048 key pair from OpenSSL's generator, or nullopt with the reason.
std::optional<PemKeyPair> generateRsaKeyPair(QString* error);

// The public half of a PEM private key, or nullopt unless it is an RSA-2048 key.
std::optional<QString> publicPemOf(const QString& privatePem, QString* error);

struct StandinKeys {
    PemKeyPair service;  // opens what the client seals for the service
    PemKeyPair client;  // the client opens with its private half what we seal for it
    RsaKey servicePrivate;
    RsaKey clientPublic;
    PemKeyPair bridge;  // the program's bridge opens requests with the private half
    PemKeyPair extension;  // the bridge seals replies for the public half
};

// Reads DIR/service-key.pem, DIR/client-key.pem, DIR/bridge-key.pem and
// DIR/extension-key.pem, making each on first start. Files
// that hold the private keys are readable by their owner only; a key file that exists but
// cannot be read is an error (it is never replaced silently, since clients hold the pair).
std::optional<StandinKeys> loadOrCreateKeys(const QString& stateDir, QString* error);

// Writes DIR/client-config.json: {"serviceBaseUrl", "servicePublicKeyPem",
// "clientPrivateKeyPem", "bridgePrivateKeyPem", "extensionPublicKeyPem"}, owner-readable
// only (it holds private keys), and beside it the halves a test extension needs to talk to
// the program's bridge: DIR/bridge_public.pem and DIR/extension_private.pem (owner-only).
bool writeClientConfig(const QString& stateDir, quint16 port, const StandinKeys& keys, QString* error);

// Creates the folder (owner-only) when it is missing.
bool ensureStateDir(const QString& stateDir, QString* error);

// Replaces `path` with `bytes` through a temporary file that is created owner-only, so the
// secret never sits in a file that others may read, not even for a moment.
bool writePrivateFile(const QString& path, const QByteArray& bytes, QString* error);

}  // namespace tamsora::standin
