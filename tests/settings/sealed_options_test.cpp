// Sealing the secret-bearing keys for the filter: what leaves the host, and what the filter
// refuses to open.
#include "settings/sealed_options.h"
#include "crypto/seal.h"
#include "settings/keys.h"

#include <gtest/gtest.h>

namespace keys = korvane::keys;
using korvane::settings::JobOptionMap;
using korvane::settings::SealedKeysOpening;

namespace {

// A dialog job's options: secrets in every form the writer makes, and plain settings.
JobOptionMap dialogJob()
{
    return {
        {keys::kSpoolTime, "5765642C20392044656320323032362031313A32313A3238202B30303030"},
        {keys::kJobSuspend, "2"},
        {keys::kJobSuspendKey, "0f2b5a1c9d8e7f6a5b4c3d2e1f0a9b8c"},
        {keys::kJobSuspend2Key, "9A1B2C3D4E5F60718293A4B5C6D7E8F9"},
        {std::string(keys::kLoginName1Prefix) + "1", std::string(254, 'A')},
        {std::string(keys::kLoginName1Prefix) + "2", "QUJD"},
        {std::string(keys::kLoginName0Prefix) + "1", "c2VjcmV0bmFtZQ=="},
        {keys::kPassword, "cGFzc3dvcmQ="},
        {keys::kPassword2, std::string(64, 'F')},
        {keys::kUserNumber, "04242"},
        {keys::kFolderPassword, "00112233445566778899aabbccddeeff"},
        {keys::kUserName, "4D6961"},
        {keys::kHoldButton, "0"},
        {"media", "A4"},
    };
}

class SealedOptions : public testing::Test {
protected:
    korvane::crypto::SealKeyPair filterKey = korvane::crypto::makeSealKeyPair().value();
};

TEST_F(SealedOptions, NoSecretLeavesTheHostAndTheFilterGetsEveryKeyBack)
{
    const JobOptionMap original = dialogJob();
    JobOptionMap sent = original;
    ASSERT_TRUE(korvane::settings::sealSecretKeys(sent, filterKey.publicKey, "mia"));

    EXPECT_FALSE(korvane::settings::hasSecretBearingKeys(sent));
    for (const auto& [key, value] : sent) {
        if (key.starts_with(korvane::settings::kSealedPrefix)) {
            EXPECT_LE(value.size(), korvane::settings::kSealedPieceLength) << key;
            continue;
        }
        ASSERT_TRUE(original.contains(key)) << key;
        EXPECT_EQ(value, original.at(key)) << key;
        EXPECT_FALSE(korvane::settings::isSecretBearingKey(key)) << key;
    }
    EXPECT_TRUE(sent.contains(keys::kJobSuspend));
    EXPECT_TRUE(sent.contains(keys::kUserName));

    JobOptionMap received = sent;
    ASSERT_EQ(korvane::settings::openSealedKeys(received, filterKey.privateKey, "mia"), SealedKeysOpening::Opened);
    EXPECT_EQ(received, original);
}

TEST_F(SealedOptions, AValueForAnotherKeyUserOrChangedOnTheWayDoesNotOpen)
{
    JobOptionMap sent = dialogJob();
    ASSERT_TRUE(korvane::settings::sealSecretKeys(sent, filterKey.publicKey, "mia"));
    const std::string firstPiece = std::string(korvane::settings::kSealedPrefix) + "1";
    const std::string secondPiece = std::string(korvane::settings::kSealedPrefix) + "2";
    ASSERT_TRUE(sent.contains(secondPiece)) << "the test needs a value of several pieces";

    const auto opening = [&](JobOptionMap options, std::string_view user, const std::vector<unsigned char>& key) {
        const SealedKeysOpening result = korvane::settings::openSealedKeys(options, key, user);
        if (result == SealedKeysOpening::CannotOpen) {
            EXPECT_FALSE(korvane::settings::hasSecretBearingKeys(options));
        }
        return result;
    };
    const auto otherKey = korvane::crypto::makeSealKeyPair().value();
    EXPECT_EQ(opening(sent, "mia", otherKey.privateKey), SealedKeysOpening::CannotOpen);
    EXPECT_EQ(opening(sent, "eve", filterKey.privateKey), SealedKeysOpening::CannotOpen);

    JobOptionMap changed = sent;
    changed[firstPiece][60] = changed[firstPiece][60] == 'A' ? 'B' : 'A';
    EXPECT_EQ(opening(changed, "mia", filterKey.privateKey), SealedKeysOpening::CannotOpen);

    JobOptionMap missing = sent;
    missing.erase(firstPiece);
    EXPECT_EQ(opening(missing, "mia", filterKey.privateKey), SealedKeysOpening::CannotOpen);

    JobOptionMap truncated = sent;
    truncated[secondPiece].pop_back();
    EXPECT_EQ(opening(truncated, "mia", filterKey.privateKey), SealedKeysOpening::CannotOpen);

    JobOptionMap plain = dialogJob();
    EXPECT_EQ(opening(plain, "mia", filterKey.privateKey), SealedKeysOpening::NothingSealed);
}

TEST_F(SealedOptions, SealingAgainReplacesAnEarlierSealedValueWhole)
{
    // Settings that started from a sent job's carry its sealed pieces; a longer old value
    // leaves pieces beyond the new value's last.
    JobOptionMap earlier = dialogJob();
    earlier[std::string(keys::kLoginName1Prefix) + "3"] = std::string(254, 'B');
    ASSERT_TRUE(korvane::settings::sealSecretKeys(earlier, filterKey.publicKey, "mia"));
    JobOptionMap again = dialogJob();
    for (const auto& [key, value] : earlier)
        if (key.starts_with(korvane::settings::kSealedPrefix))
            again[key] = value;
    ASSERT_TRUE(korvane::settings::sealSecretKeys(again, filterKey.publicKey, "mia"));
    ASSERT_EQ(korvane::settings::openSealedKeys(again, filterKey.privateKey, "mia"), SealedKeysOpening::Opened);
    EXPECT_EQ(again, dialogJob());
}

TEST_F(SealedOptions, ANonKeyIsRefusedAndThePrivateKeyRoundTripsThroughPem)
{
    JobOptionMap sent = dialogJob();
    EXPECT_FALSE(korvane::settings::sealSecretKeys(sent, std::vector<unsigned char>(31, 1), "mia"));
    EXPECT_EQ(sent, dialogJob());

    const std::string pem = korvane::crypto::sealPrivateKeyToPem(filterKey.privateKey);
    EXPECT_TRUE(pem.starts_with("-----BEGIN PRIVATE KEY-----")) << pem;
    EXPECT_EQ(korvane::crypto::sealPrivateKeyFromPem(pem), filterKey.privateKey);
    EXPECT_EQ(korvane::crypto::sealPublicKeyOf(filterKey.privateKey), filterKey.publicKey);
    EXPECT_FALSE(korvane::crypto::sealPrivateKeyFromPem("-----BEGIN PRIVATE KEY-----\nAAAA\n"));
    // A key of the same shape for signatures (Ed25519, RFC 8410's example) is no sealing key.
    EXPECT_FALSE(korvane::crypto::sealPrivateKeyFromPem(
        "-----BEGIN PRIVATE KEY-----\nMC4CAQAwBQYDK2VwBCIEINTuctv5E1hK1bbY8fdp+K06/nwoy/HU++CXqI9EdVhC\n"
        "-----END PRIVATE KEY-----\n"));
}

}  // namespace
