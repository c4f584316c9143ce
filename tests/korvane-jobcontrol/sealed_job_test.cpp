// The print server's side of sealed secrets, run as the package and cupsd run it: the key pair
// that installing makes, the driver program that puts the public key into a queue's PPD, and the
// filter that opens a job's sealed value or stops the job.
#include "crypto/base64.h"
#include "crypto/seal.h"
#include "settings/keys.h"
#include "settings/sealed_options.h"
#include "support/device_stream_reader.h"
#include "support/test_host.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <fstream>
#include <sstream>

#include <grp.h>
#include <sys/stat.h>

namespace keys = korvane::keys;

namespace {

struct ProgramRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Runs a built program with the seal key folder in its environment (unset when empty).
ProgramRun runWithKeyFolder(const std::string& program, const QStringList& arguments, const std::string& keyFolder)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove("KORVANE_JOB_SEAL_DIR");
    if (!keyFolder.empty())
        environment.insert("KORVANE_JOB_SEAL_DIR", QString::fromStdString(keyFolder));
    environment.insert("TMPDIR", QDir::tempPath());
    process.setProcessEnvironment(environment);
    process.start(QString::fromStdString(program), arguments);
    ProgramRun run;
    if (!process.waitForStarted(10000))
        return run;
    process.closeWriteChannel();
    if (!process.waitForFinished(30000))
        process.kill();
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput().toStdString();
    run.err = process.readAllStandardError().toStdString();
    return run;
}

std::string fileText(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

const char* const kSealKeyTool = KORVANE_TEST_BIN_DIR "/korvane-seal-key";
const char* const kDriver = KORVANE_TEST_BIN_DIR "/driver/korvane";
const char* const kFilter = KORVANE_TEST_BIN_DIR "/korvane-jobcontrol";
const char* const kModel = "korvane:///rk880.ppd";

class SealedJobs : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(scratch.isValid());
        keyFolder = scratch.path().toStdString() + "/keys";
        const ProgramRun made = runWithKeyFolder(kSealKeyTool, {"--create", QString::fromStdString(keyFolder)}, "");
        ASSERT_EQ(made.exitCode, 0) << made.err;
        publicKeyText = made.out.substr(0, made.out.find('\n'));
        document = scratch.path().toStdString() + "/d00042-001";
        std::ofstream(document, std::ios::binary) << "%PDF-1.4\n%%EOF\n";
    }

    // The public key as the PPD carries it, raw.
    std::vector<unsigned char> publicKey() const
    {
        const ProgramRun ppd = runWithKeyFolder(kDriver, {"cat", kModel}, keyFolder);
        const std::string line = "*KorvaneJobSealKey: \"";
        const std::size_t at = ppd.out.find(line);
        EXPECT_NE(at, std::string::npos) << ppd.out;
        const std::string text = ppd.out.substr(at + line.size(), publicKeyText.size());
        return korvane::crypto::base64Decode(text);
    }

    // Runs the filter as cupsd does for job 42 of user with these options.
    ProgramRun filter(const std::map<std::string, std::string>& options, const std::string& user,
                      const std::string& folder) const
    {
        std::string text;
        for (const auto& [name, value] : options)
            text += (text.empty() ? "" : " ") + name + "=" + value;
        return runWithKeyFolder(kFilter,
                                {"42", QString::fromStdString(user), "Budget", "1", QString::fromStdString(text),
                                 QString::fromStdString(document)},
                                folder);
    }

    QTemporaryDir scratch;
    std::string keyFolder;
    std::string publicKeyText;
    std::string document;
};

// A held job as the tab writes it: its PIN's two forms travel sealed.
const std::map<std::string, std::string> kHeldJob{
    {keys::kSpoolTime, "5475652C203820446563203230323620313835353A3332202B30303030"},
    {keys::kJobSuspend, "2"},
    {keys::kJobSuspendKey, "0f1e2d3c4b5a69788796a5b4c3d2e1f0"},
    {keys::kJobSuspend2Key, "8E1F5A9C0B7D3E2A4F6C8B0D1E3A5C7F"},
    {keys::kFolderPath, "2A7374616E64617264"},
    {keys::kFolderPath2, "2A7374616E64617264"},
};

TEST_F(SealedJobs, TheKeyPairIsMadeOnceForRootAndLpOnlyAndTheDriverPutsItsPublicKeyIntoThePPD)
{
    struct stat info {};
    ASSERT_EQ(::stat((keyFolder + "/job-seal.key").c_str(), &info), 0);
    const struct group* lp = ::getgrnam("lp");
    if (lp && ::geteuid() == 0) {
        EXPECT_EQ(info.st_mode & 07777, 0640u);
        EXPECT_EQ(info.st_gid, lp->gr_gid);
    } else {
        EXPECT_EQ(info.st_mode & 07777, 0600u);
    }
    ASSERT_EQ(::stat((keyFolder + "/job-seal.pub").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0644u);
    EXPECT_EQ(fileText(keyFolder + "/job-seal.pub"), publicKeyText + "\n");

    // Again, as an upgrade runs it: the key stays; a lost public key comes back the same.
    const std::string privateKey = fileText(keyFolder + "/job-seal.key");
    ASSERT_EQ(std::remove((keyFolder + "/job-seal.pub").c_str()), 0);
    const ProgramRun again = runWithKeyFolder(kSealKeyTool, {"--create", QString::fromStdString(keyFolder)}, "");
    EXPECT_EQ(again.exitCode, 0) << again.err;
    EXPECT_EQ(again.out, publicKeyText + "\n");
    EXPECT_EQ(fileText(keyFolder + "/job-seal.key"), privateKey);
    EXPECT_EQ(fileText(keyFolder + "/job-seal.pub"), publicKeyText + "\n");

    // A private key file that holds no key is never replaced.
    const std::string broken = scratch.path().toStdString() + "/broken";
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(broken)));
    std::ofstream(broken + "/job-seal.key") << "not a key\n";
    const ProgramRun refused = runWithKeyFolder(kSealKeyTool, {"--create", QString::fromStdString(broken)}, "");
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_NE(refused.err.find("move it away"), std::string::npos) << refused.err;
    EXPECT_EQ(fileText(broken + "/job-seal.key"), "not a key\n");

    // The driver: the model for lpinfo -m, its PPD with the key for lpadmin -m.
    const ProgramRun list = runWithKeyFolder(kDriver, {"list"}, keyFolder);
    EXPECT_EQ(list.exitCode, 0) << list.err;
    EXPECT_EQ(list.out.rfind("\"korvane:///rk880.ppd\" en \"Korvane\" \"Korvane RK-880 MFP\" ", 0), 0u) << list.out;
    const ProgramRun ppd = runWithKeyFolder(kDriver, {"cat", kModel}, keyFolder);
    EXPECT_EQ(ppd.exitCode, 0) << ppd.err;
    EXPECT_EQ(ppd.out.rfind(fileText(KORVANE_TEST_SOURCE_DIR "/src/resources/ppd/korvane-rk880.ppd"), 0), 0u)
        << "the model's PPD comes first, unchanged";
    EXPECT_NE(ppd.out.find("\n*KorvaneJobSealKey: \"" + publicKeyText + "\"\n"), std::string::npos) << ppd.out;
    EXPECT_EQ(publicKey(), korvane::crypto::base64Decode(publicKeyText));

    // Without a key, or for another model, it gives no PPD at all.
    const ProgramRun keyless = runWithKeyFolder(kDriver, {"cat", kModel}, broken);
    EXPECT_EQ(keyless.exitCode, 1);
    EXPECT_EQ(keyless.out, "");
    EXPECT_NE(keyless.err.find("korvane-seal-key --create " + broken), std::string::npos) << keyless.err;
    const ProgramRun unknown = runWithKeyFolder(kDriver, {"cat", "korvane:///other.ppd"}, keyFolder);
    EXPECT_EQ(unknown.exitCode, 1);
    EXPECT_EQ(unknown.out, "");
}

TEST_F(SealedJobs, TheFilterOpensTheSealedValueAndSendsWhatThePlainJobWouldHave)
{
    std::map<std::string, std::string> sealed = kHeldJob;
    ASSERT_TRUE(korvane::settings::sealSecretKeys(sealed, publicKey(), "mia"));
    ASSERT_FALSE(sealed.contains(keys::kJobSuspendKey));

    const ProgramRun opened = filter(sealed, "mia", keyFolder);
    EXPECT_EQ(opened.exitCode, 0) << opened.err;
    // A job without a sealed value needs no key at all.
    const ProgramRun plain = filter(kHeldJob, "mia", scratch.path().toStdString() + "/no-keys-here");
    EXPECT_EQ(plain.exitCode, 0) << plain.err;
    EXPECT_EQ(opened.out, plain.out);
    std::string why;
    const auto stream = testing_support::readDeviceStream(opened.out, &why);
    ASSERT_TRUE(stream) << why;
    EXPECT_EQ(stream->value("PINDIGEST"), kHeldJob.at(keys::kJobSuspendKey));
}

TEST_F(SealedJobs, AValueThatDoesNotOpenStopsTheJobWithAClearErrorAndNoByteForThePrinter)
{
    std::map<std::string, std::string> sealed = kHeldJob;
    ASSERT_TRUE(korvane::settings::sealSecretKeys(sealed, publicKey(), "mia"));
    const std::string firstPiece = std::string(korvane::settings::kSealedPrefix) + "1";
    std::map<std::string, std::string> changed = sealed;
    changed[firstPiece][50] = changed[firstPiece][50] == 'A' ? 'B' : 'A';
    const auto otherPair = korvane::crypto::makeSealKeyPair().value();
    std::map<std::string, std::string> forAnotherServer = kHeldJob;
    ASSERT_TRUE(korvane::settings::sealSecretKeys(forAnotherServer, otherPair.publicKey, "mia"));
    const std::string unreadable = scratch.path().toStdString() + "/unreadable";
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(unreadable)));
    std::ofstream(unreadable + "/job-seal.key") << "-----BEGIN PRIVATE KEY-----\nAAAA\n-----END PRIVATE KEY-----\n";

    struct Case {
        const char* what;
        std::map<std::string, std::string> options;
        std::string user;
        std::string folder;
        std::string reason;
    };
    const std::vector<Case> cases{
        {"changed on its way", changed, "mia", keyFolder, "changed on their way"},
        {"sent by another user", sealed, "eve", keyFolder, "for another user"},
        {"sealed for another server", forAnotherServer, "mia", keyFolder, "another print server's key"},
        {"no key on this server", sealed, "mia", scratch.path().toStdString() + "/none", "No such file"},
        {"no key in the key file", sealed, "mia", unreadable, "holds no key"},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.what);
        const ProgramRun refused = filter(each.options, each.user, each.folder);
        EXPECT_EQ(refused.exitCode, 1);
        EXPECT_EQ(refused.out, "") << "the printer got bytes of a job that was refused";
        EXPECT_EQ(refused.err.rfind("ERROR: The job's job control settings are sealed", 0), 0u) << refused.err;
        EXPECT_NE(refused.err.find(each.reason), std::string::npos) << refused.err;
        EXPECT_EQ(refused.err.find(each.options.at(firstPiece).substr(0, 12)), std::string::npos) << refused.err;
        EXPECT_EQ(refused.err.find(kHeldJob.at(keys::kJobSuspendKey)), std::string::npos) << refused.err;
    }
}

}  // namespace
