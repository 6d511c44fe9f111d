#pragma once
// What the import and export flow tests share: an account with one unlocked vault on the
// stand-in, a window that stands for the settings page, file dialogs that answer as a test
// says, an importer that hands back the records a test gives, the snack bars shown, and a
// recorder of every request body with its sealed-for-the-service values opened again.

#include "../core/VaultCoreFixture.h"
#include "ItemSamples.h"

#include "api/AuthHeaderInterceptor.h"
#include "api/Interceptor.h"
#include "api/LoggingInterceptor.h"
#include "api/SessionHooks.h"
#include "core/catalog/FieldTypeCatalog.h"
#include "core/crypto/ServiceEnvelope.h"
#include "platform/FileDialogs.h"
#include "platform/PlatformServices.h"
#include "shell/design/SnackBar.h"
#include "transfer/import/ItemImporter.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QTest>

#include <memory>
#include <optional>
#include <vector>

namespace tamsora::test {

class FakeFileDialogs final : public FileDialogs {
public:
    std::optional<QString> openAnswer;
    std::optional<QString> saveAnswer;
    std::optional<QString> downloads;
    std::optional<QString> documents;
    QList<QStringList> openAsked;
    struct SaveAsk {
        QString title, defaultName, folder;
        QStringList extensions;
    };
    QList<SaveAsk> saveAsked;

    QCoro::Task<std::optional<QString>> pickFileToOpen(QStringList extensions) override
    {
        openAsked << extensions;
        co_return openAnswer;
    }
    QCoro::Task<std::optional<QString>> pickFileToSave(QString title, QString defaultName, QString folder,
                                                       QStringList extensions) override
    {
        saveAsked << SaveAsk{title, defaultName, folder, extensions};
        co_return saveAnswer;
    }
    std::optional<QString> downloadsFolder() override { return downloads; }
    std::optional<QString> documentsFolder() override { return documents; }
};

// Hands back the result it was given, stamped with its vault id, after one turn of the loop.
class FakeImporter final : public ItemImporter {
public:
    FakeImporter(qint64 vaultId, ImportParseResult result, QStringList* parsedPaths)
        : ItemImporter(vaultId), result_(std::move(result)), parsedPaths_(parsedPaths)
    {}
    QCoro::Task<ImportParseResult> parse(QString path) override
    {
        if (parsedPaths_)
            *parsedPaths_ << path;
        ImportParseResult out = result_;
        for (ItemRecord& record : out.records) {
            record.vaultId = vaultId();
            for (FieldRecord& field : record.fields)
                field.vaultId = vaultId();
        }
        co_return out;
    }

protected:
    // Never asked for: parse above does not read a file.
    BytesParser bytesParser() const override { return nullptr; }

private:
    ImportParseResult result_;
    QStringList* parsedPaths_;
};

// Keeps the JSON body of every request, in order.
class BodyRecorder final : public Interceptor {
public:
    struct Seen {
        QString path;
        nlohmann::ordered_json body;
    };
    std::vector<Seen> seen;

    QCoro::Task<HookResult> onRequest(HttpRequest& request) override
    {
        if (const auto* json = std::get_if<nlohmann::ordered_json>(&request.body))
            seen.push_back({request.path, *json});
        co_return HookResult();
    }
};

class TransferTest : public UnlockedVaultTest {
protected:
    void SetUp() override
    {
        UnlockedVaultTest::SetUp();
        if (HasFatalFailure())
            return;
        previousDialogs = PlatformServices::fileDialogs();
        PlatformServices::registerFileDialogs(dialogs);
        snackBarHost().clear();
        QObject::connect(&snackBarHost(), &SnackBarHost::shown, &snackWatch,
                         [this](const QString& message) { snacks << message; });
        window = std::make_unique<QWidget>();
        window->resize(1000, 760);
        window->show();
        page = new QWidget(window.get());
        page->resize(window->size());
        page->show();
    }

    void TearDown() override
    {
        window.reset();
        snackBarHost().clear();
        QObject::disconnect(&snackBarHost(), nullptr, &snackWatch, nullptr);
        PlatformServices::registerFileDialogs(previousDialogs);
        if (recorder) {
            installApiInterceptors();
            ApiClient::resetSharedClients();
        }
        QTest::qWait(20);
        UnlockedVaultTest::TearDown();
        items.reset();
    }

    // From here on the shared client records every request body.
    void recordRequests()
    {
        recorder = std::make_shared<BodyRecorder>();
        std::shared_ptr<BodyRecorder> r = recorder;
        ApiClient::installInterceptors(ApiClient::Shared::instance, [r] {
            return InterceptorList{std::make_shared<AuthHeaderInterceptor>(), std::make_shared<LoggingInterceptor>(),
                                   r};
        });
    }

    // Every text of the recorded bodies, with each envelope for the service opened again
    // with the stand-in's own key.
    QStringList sentTexts()
    {
        QStringList texts;
        StandinProcess* s = standin();
        QFile keyFile(QDir(s ? s->stateDir() : QString()).filePath(QStringLiteral("service-key.pem")));
        std::optional<RsaKey> serviceKey;
        if (keyFile.open(QIODevice::ReadOnly))
            serviceKey = RsaKey::fromPrivatePem(QString::fromUtf8(keyFile.readAll()));
        EXPECT_TRUE(serviceKey) << "the stand-in's service key is not readable";
        std::function<void(const nlohmann::ordered_json&)> walk = [&](const nlohmann::ordered_json& json) {
            if (json.is_structured()) {
                for (const auto& element : json)
                    walk(element);
                return;
            }
            if (!json.is_string())
                return;
            const QString text = QString::fromStdString(json.get<std::string>());
            texts << text;
            QString why;
            if (serviceKey)
                if (std::optional<QString> opened = tryOpenEnvelope(text, *serviceKey, &why))
                    texts << *opened;
        };
        if (recorder)
            for (const BodyRecorder::Seen& seen : recorder->seen)
                walk(seen.body);
        return texts;
    }

    static FieldRecord field(const char* type, const QString& name, const QString& value, qint64 order)
    {
        FieldRecord f;
        f.fieldName = name;
        f.fieldType = QString::fromLatin1(type);
        f.fieldValue = value;
        f.isEncrypted = SensitiveFieldTypes::contains(f.fieldType) ? 1 : 0;
        f.sortOrder = order;
        return f;
    }

    static ItemRecord record(const QString& name, QList<FieldRecord> fields, qint64 favourite = 0,
                             QList<QString> tags = {})
    {
        ItemRecord r;
        r.name = name;
        r.itemType = QStringLiteral("LOGIN");
        r.isFavorite = favourite;
        r.fields = std::move(fields);
        for (const QString& tag : tags) {
            TagRecord t;
            t.name = tag;
            t.color = QStringLiteral("#42A5F5");
            r.tags << t;
        }
        return r;
    }

    // Creates the record in the open vault through the item list state (values as given); its id.
    qint64 createHeldItem(ItemRecord item)
    {
        item.vaultId = vault.id;
        for (FieldRecord& f : item.fields)
            f.vaultId = vault.id;
        return createOnService(*items, item);
    }

    // A held item of that name, with the index-th of its name in list order.
    std::optional<ItemRecord> held(const QString& name, int index = 0) const
    {
        for (const ItemRecord& item : items->items())
            if (item.name == name && index-- == 0)
                return item;
        return std::nullopt;
    }
    static std::optional<FieldRecord> fieldOf(const ItemRecord& item, const char* type)
    {
        for (const FieldRecord& f : item.fields)
            if (f.fieldType == QLatin1String(type))
                return f;
        return std::nullopt;
    }

    template <class Dialog>
    Dialog* waitForDialog()
    {
        Dialog* found = nullptr;
        waitFor([&] {
            for (Dialog* d : window->findChildren<Dialog*>())
                if (d->isVisible())
                    found = d;
            return found != nullptr;
        });
        return found;
    }
    template <class Dialog>
    bool noDialogShown() const
    {
        for (Dialog* d : window->findChildren<Dialog*>())
            if (d->isVisible())
                return false;
        return true;
    }

    std::shared_ptr<FakeFileDialogs> dialogs = std::make_shared<FakeFileDialogs>();
    std::shared_ptr<FileDialogs> previousDialogs;
    std::shared_ptr<BodyRecorder> recorder;
    std::unique_ptr<QWidget> window;
    QPointer<QWidget> page;
    QObject snackWatch;
    QStringList snacks;
};

}  // namespace tamsora::test
