#pragma once
// Overwriting secrets (tokens, session ids, passwords, opened values) before their memory is
// released, so that they do not linger in freed heap memory.

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <string>

namespace tamsora {

// Overwrites `size` bytes at `data` in a way the compiler does not leave out.
void wipeMemory(void* data, size_t size);

// Overwrites the bytes and empties the array. Only a buffer this array alone holds is
// overwritten: a shared buffer belongs to others too, so it is merely released here.
void wipeBytes(QByteArray& bytes);

// The same for a text (a master password, a token).
void wipeText(QString& text);

// The same for a standard string, which never shares its buffer.
void wipeStdString(std::string& text);

}  // namespace tamsora
