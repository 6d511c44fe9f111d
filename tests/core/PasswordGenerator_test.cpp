#include "core/crypto/CryptoError.h"
#include "core/crypto/PasswordGenerator.h"
#include "core/crypto/SecureRandom.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <gtest/gtest.h>

#include <set>

using namespace tamsora;

namespace {

constexpr int kDraws = 2000;

const QString kLower = QString::fromLatin1(kLowerCasePool);
const QString kUpper = QString::fromLatin1(kUpperCasePool);
const QString kDigits = QString::fromLatin1(kDigitPool);
const QString kSymbols = QString::fromLatin1(kSymbolPool);

bool containsAnyOf(const QString& text, const QString& pool)
{
    for (const QChar c : text)
        if (pool.contains(c))
            return true;
    return false;
}

QString alphabetOf(const PasswordGeneratorOptions& o)
{
    return (o.lowerCase ? kLower : QString()) + (o.upperCase ? kUpper : QString()) + (o.digits ? kDigits : QString())
           + (o.symbols ? kSymbols : QString());
}

// A source that answers every draw with zero bytes: every choice is index 0.
QByteArray zeros(int count) { return QByteArray(count, '\0'); }

}  // namespace

TEST(PasswordGeneratorTest, PoolsAreTheFixedCharacterSets)
{
    EXPECT_EQ(kLower.size(), 26);
    EXPECT_EQ(kUpper.size(), 26);
    EXPECT_EQ(kDigits.size(), 10);
    EXPECT_EQ(kSymbols.size(), 26);
    for (const QChar banned : QStringLiteral(" '\"\\/`~"))
        EXPECT_FALSE(kSymbols.contains(banned)) << QString(banned).toStdString();
    EXPECT_EQ(std::set<QChar>(kSymbols.begin(), kSymbols.end()).size(), 26u);
}

// Over many draws: the exact length, every enabled class present, nothing outside the pools,
// and across all draws every character of the alphabet used.
TEST(PasswordGeneratorTest, EveryPasswordHasTheLengthEveryEnabledClassAndOnlyPoolCharacters)
{
    const PasswordGeneratorOptions cases[] = {
        {16, true, true, true, true},   {8, true, true, true, true},     {64, false, false, true, false},
        {12, false, true, false, true}, {10, true, false, false, false}, {9, true, false, true, false},
        {4, true, true, true, true},
    };
    for (const PasswordGeneratorOptions& options : cases) {
        SCOPED_TRACE(testing::Message() << "length " << options.length << " upper " << options.upperCase << " lower "
                                        << options.lowerCase << " digits " << options.digits << " symbols "
                                        << options.symbols);
        const QString alphabet = alphabetOf(options);
        QHash<QChar, int> seen;
        for (int draw = 0; draw < kDraws; ++draw) {
            const QString password = generatePassword(options);
            ASSERT_EQ(password.size(), options.length);
            for (const QChar c : password) {
                ASSERT_TRUE(alphabet.contains(c)) << QString(c).toStdString();
                ++seen[c];
            }
            EXPECT_EQ(containsAnyOf(password, kLower), options.lowerCase);
            EXPECT_EQ(containsAnyOf(password, kUpper), options.upperCase);
            EXPECT_EQ(containsAnyOf(password, kDigits), options.digits);
            EXPECT_EQ(containsAnyOf(password, kSymbols), options.symbols);
        }
        EXPECT_EQ(seen.size(), alphabet.size());
    }
}

TEST(PasswordGeneratorTest, NoClassOrNoLengthGivesAnEmptyPassword)
{
    const PasswordGeneratorOptions cases[] = {
        {16, false, false, false, false},
        {0, true, true, true, true},
        {-5, true, true, true, true},
        {0, false, false, false, false},
    };
    for (const PasswordGeneratorOptions& options : cases)
        EXPECT_EQ(generatePassword(options), QString()) << options.length;
}

// With one pool every position is a uniform draw from it: over 26,000 characters each letter
// is expected 1,000 times. The chi-square statistic (25 degrees of freedom, mean 25) stays far
// below the bound unless the draws are skewed; a modulo-biased draw or a shuffle that leaves
// the guaranteed first character in place would not pass the position check either.
TEST(PasswordGeneratorTest, SinglePoolDrawsAreUniformOverCharactersAndPositions)
{
    const PasswordGeneratorOptions options{13, false, true, false, false};
    QHash<QChar, int> counts;
    QList<QHash<QChar, int>> byPosition(options.length);
    for (int draw = 0; draw < kDraws; ++draw) {
        const QString password = generatePassword(options);
        ASSERT_EQ(password.size(), options.length);
        for (int i = 0; i < password.size(); ++i) {
            ++counts[password[i]];
            ++byPosition[i][password[i]];
        }
    }
    const double expected = double(kDraws) * options.length / 26.0;
    double chiSquare = 0;
    for (const QChar c : kLower) {
        const double d = counts.value(c) - expected;
        chiSquare += d * d / expected;
    }
    EXPECT_LT(chiSquare, 100.0);
    // Every position takes many different letters (a fixed first character would show here).
    for (int i = 0; i < options.length; ++i)
        EXPECT_GE(byPosition[i].size(), 20) << "position " << i;
}

// Mixed classes: the guaranteed characters favour the small digit pool, but every character
// of the joined alphabet still turns up many times.
TEST(PasswordGeneratorTest, EveryAlphabetCharacterOccursWithAllClasses)
{
    const PasswordGeneratorOptions options;
    QHash<QChar, int> counts;
    for (int draw = 0; draw < kDraws; ++draw)
        for (const QChar c : generatePassword(options))
            ++counts[c];
    for (const QChar c : alphabetOf(options)) {
        EXPECT_GE(counts.value(c), 100) << QString(c).toStdString();
        EXPECT_LE(counts.value(c), 1000) << QString(c).toStdString();
    }
}

// With every draw answering 0 the steps are visible: one character of each pool in the order
// lower, upper, digits, symbols (as far as the length allows), then the joined alphabet's
// first character, then the Fisher-Yates swaps of each position with position 0.
TEST(PasswordGeneratorTest, FollowsThePoolOrderThenTheAlphabetThenTheShuffle)
{
    const ScopedRandomSourceForTesting source(zeros);
    const struct {
        PasswordGeneratorOptions options;
        const char* expected;
    } cases[] = {
        // "aA0!aa" shuffled.
        {{6, true, true, true, true}, "A0!aaa"},
        // Shorter than the class count: only the first two pools.
        {{2, true, true, true, true}, "Aa"},
        // "0!0" shuffled.
        {{3, false, false, true, true}, "!00"},
        // "Aa" shuffled: lower-case comes first whatever the tile order.
        {{2, true, true, false, false}, "Aa"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(generatePassword(c.options), QString::fromLatin1(c.expected)) << c.expected;
}

TEST(SecureUniformTest, StaysBelowTheBoundAndReachesEveryValue)
{
    for (const int n : {1, 2, 3, 7, 10, 26, 88}) {
        std::set<int> seen;
        for (int draw = 0; draw < kDraws; ++draw) {
            const int value = secureUniform(n);
            ASSERT_GE(value, 0);
            ASSERT_LT(value, n);
            seen.insert(value);
        }
        EXPECT_EQ(seen.size(), static_cast<std::size_t>(n)) << n;
    }
    // A bound near the top of the range stays below it too.
    for (int draw = 0; draw < 200; ++draw)
        ASSERT_LT(secureUniform(0x7fffffff), 0x7fffffff);
}

// 2^32 is 1 modulo 3, so the single largest 32-bit value would make 0 more likely than 1 and 2:
// it is thrown away and the next value is used. Values below the limit are taken as they are.
TEST(SecureUniformTest, RejectsDrawsAboveTheLastFullMultiple)
{
    QList<QByteArray> answers{QByteArray::fromHex("ffffffff"), QByteArray::fromHex("00000005")};
    int calls = 0;
    const ScopedRandomSourceForTesting source([&](int count) {
        EXPECT_EQ(count, 4);
        return answers.at(calls++ % answers.size());
    });
    EXPECT_EQ(secureUniform(3), 2);
    EXPECT_EQ(calls, 2);

    // For a power of two nothing is rejected: the top value maps to n - 1.
    calls = 0;
    EXPECT_EQ(secureUniform(16), 15);
    EXPECT_EQ(calls, 1);

    // 0xfffffffe is the last value below the limit for n = 3: taken at once.
    answers = {QByteArray::fromHex("fffffffe")};
    calls = 0;
    EXPECT_EQ(secureUniform(3), 0xfffffffeu % 3);
    EXPECT_EQ(calls, 1);
}

TEST(SecureUniformTest, ABoundBelowOneIsAnError)
{
    EXPECT_THROW(secureUniform(0), CryptoError);
    EXPECT_THROW(secureUniform(-3), CryptoError);
}
