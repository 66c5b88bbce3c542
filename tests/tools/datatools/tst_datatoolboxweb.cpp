// The data toolbox's web lookups against a fake service on 127.0.0.1: the JSON helper (flattening, failures,
// refused addresses, threads), the attribution of mobile numbers and their masking, the Luhn test, the validity
// check and the bank names of bank cards, the addresses of config.ini, the bank lists, and closing the page while
// a lookup waits.
#include "tools/datatools/DataConvert.h"
#include "tools/datatools/DataToolBox.h"
#include "tools/datatools/JsonInterface.h"
#include "tools/datatools/WorkerDataTool.h"

#include "DataToolFixtures.h"
#include "FakeService.h"
#include "workers/AppFolders.h"
#include "workers/WorkerCom.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QSignalSpy>
#include <QSslSocket>
#include <QThread>
#include <QTimer>
#include <memory>

using namespace DataToolTest;
using namespace TablePageTest;

using FlatMap = QMap<QString, QString>;
// The alias keeps the comma of QMap<QString, QString> out of the macro argument; the data tables
// below need the metatype for their FlatMap columns.
Q_DECLARE_METATYPE(FlatMap)

namespace {

// Expected in a cell when the service's reply has only the two or three unrelated keys of the
// "refusal" rows. The other card replies here carry six keys, so that a missing key is tested as
// such and not taken for a refusal.
const QString refusalText = QStringLiteral("网络接口未返回数据，可能是短时间内调用次数受限，您可以另存这些行过十分钟再查询");
const QString noAddressText = QStringLiteral("未设置有效的银行卡查询接口地址（config.ini 的 web/bankcard）");
const QString cardPath = QStringLiteral("/validateAndCacheCardInfo.json");

// The request as the fake service records it, path and query in one string. The tests compare
// whole strings, so the order of the parameters counts as well as their values.
QString cardQuery(const QString &cardNo)
{
    return cardPath + QStringLiteral("?_input_charset=utf-8&cardNo=%1&cardBinCheck=true").arg(cardNo);
}

// Replaces the file's whole content, since WriteOnly truncates. False means it could not be opened
// or took fewer bytes than given; the directory must already exist.
bool writeText(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    return file.write(bytes) == bytes.size();
}

// Code and name per line, CRLF between lines and none after the last, the same shape
// shippedBankLists demands of the shipped files.
const QByteArray bankNamesFixture = "ABC,中国农业银行\r\nCEB,中国光大银行\r\nCITIC,中信银行\r\nHXBANK,华夏银行";
// Fields are number prefix, bank code, bank name and card type. 1030000000000002 begins with 103
// and is answered from here; 8880000000000008 matches no prefix and has to go to the service.
const QByteArray bankRulesFixture =
    "103,ABC,中国农业银行,DC\r\n303,CEB,中国光大银行,DC\r\n356390,CITIC,中信银行,CC\r\n999999,HXBANK,华夏银行,DC";

// A full answer: the cell text joins province, city and sp, here 广东深圳移动. The other three keys do
// not show up in the result.
const QByteArray phoneAnswer =
    R"({"province":"广东","city":"深圳","sp":"移动","areacode":"0755","zip":"518000","prefix":"139"})";

} // namespace

class DataToolBoxWebTest : public PageCase
{
    Q_OBJECT

    FakeService service;
    // Lies below the temporary application root set in initTestCase, so the program's own
    // configuration code reads what the tests write here.
    QString configPath;

    // Rewrites config.ini completely, so a key not given a value ends up empty. A failed QVERIFY
    // leaves only this helper; the calling test is marked failed but runs on.
    void setAddresses(const QString &phone, const QString &bankcard)
    {
        // The two-argument arg() substitutes in a single pass, so a percent sign inside an address
        // is not mistaken for a placeholder.
        QVERIFY(writeText(configPath, QStringLiteral("[web]\nphone=%1\nbankcard=%2\n").arg(phone, bankcard).toUtf8()));
    }
    // The phone address ends in "phone=" because the number is appended to it directly, while the
    // card address is the bare path and gets its query added by the lookup.
    void useService() { setAddresses(service.address("/phone/?phone="), service.address(cardPath)); }

    // A page loads the lists while it is being built, so this must come before open() or the
    // constructor; a page already open keeps what it has read.
    void setBankLists(const QByteArray &names, const QByteArray &rules)
    {
        QVERIFY(writeText(path("banks.txt"), names));
        QVERIFY(writeText(path("rules.txt"), rules));
        DataToolBox::setBankListPaths(path("banks.txt"), path("rules.txt"));
    }

    // Chooses an entry of the header menu of column 0 and waits until the page rests again.
    bool run(const QString &submenu, const QString &label)
    {
        // False stands for either failure: the entry could not be chosen, or the page was still
        // running after 30 seconds. An entry that does its work before choose() returns makes the
        // wait end at once.
        if (!choose(page, 0, submenu, label))
            return false;
        return QTest::qWaitFor([this] { return !page->isRunning; }, 30000);
    }

    // The columns of a table of card-service replies: the reply, the cell text it gives, whether the cell gets the
    // source's font.
    static void addReplyColumns()
    {
        // The names must match the QFETCH calls of validity() and bankNames(), which share these
        // columns.
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("withFont");
    }

    // Opens the workbook `book` with the service answering `reply` about `cardNo`, and runs the bank-card entry.
    bool runCardEntry(const QString &book, const QString &cardNo, const QByteArray &reply, const QString &label)
    {
        // The reply is in place before the menu entry runs, because the lookup may ask at once. If
        // the workbook does not open, the entry is not tried.
        service.replyKey = "cardNo";
        service.replies[cardNo] = reply;
        return open(book) && run("银行卡号", label);
    }

    // One GET of the helper on the GUI thread against the service's fallback reply.
    FlatMap ask(QString *error)
    {
        // A new helper for each call, so nothing carries over between two requests. `error` is
        // passed through untouched, which lets callers check that success does not write to it.
        JsonInterface json;
        json.setUrl(service.address("/any"));
        return json.get(error);
    }

private slots:
    // The root path and the config directory come first: writeText() creates no directories, and
    // init() writes config.ini before the first test.
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        setAppRootPath(dir.path());
        QVERIFY(QDir().mkpath(dir.filePath("config")));
        configPath = dir.filePath("config/config.ini");
        QVERIFY(service.start());
        // Short values keep the never-answering service and the refusal pauses from stretching the
        // run. closeDuringLookups swaps in its own and puts these back.
        JsonInterface::transferTimeout = 1500;
        WorkerDataTool::refusalPause = 100;

        // One row per case: spaces, hyphens, a +86 prefix, a letter among eleven characters, an
        // empty cell, and a number whose reply lacks sp.
        QVERIFY(writeBook(path("phones.xlsx"), {"手机号", "备注"},
                          QJsonArray{QJsonArray{"139 1234 5678", "a"}, QJsonArray{"139-1234-5678", "b"},
                                     QJsonArray{"+8613912345678", "c"}, QJsonArray{"1391234567a", "d"},
                                     QJsonArray{QJsonValue::Null, "e"}, QJsonArray{"13800000000", "f"}}));
        // The first number is too short to be asked about, the second makes the first request, and
        // the third shows whether the lookup goes on after a failure.
        QVERIFY(writeBook(path("shut.xlsx"), {"手机号"},
                          QJsonArray{QJsonArray{"12345"}, QJsonArray{"13912345678"}, QJsonArray{"13912345679"}}));
        // Plain, hyphens only, a space mixed with a hyphen, and too short.
        QVERIFY(writeBook(path("masks.xlsx"), {"手机号"},
                          QJsonArray{QJsonArray{"13912345678"}, QJsonArray{"139-1234-5678"},
                                     QJsonArray{"139 1234-5678"}, QJsonArray{"12345"}}));
        // The number ending in 2 passes the Luhn test (2 + 6 + 2 = 10); the one ending in 3 gives
        // 11 and fails, so it goes to the service.
        QVERIFY(writeBook(path("cards.xlsx"), {"卡号"},
                          QJsonArray{QJsonArray{"1030000000000002"}, QJsonArray{"1030 0000 0000 0002"},
                                     QJsonArray{"1030-0000-0000-0003"}, QJsonArray{QJsonValue::Null},
                                     QJsonArray{"1030000000000003"}}));
        // The first three rows are the same number written plain, with spaces and with hyphens, so
        // differing results come from the separators alone.
        QVERIFY(writeBook(path("banks.xlsx"), {"卡号"},
                          QJsonArray{QJsonArray{"1030000000000002"}, QJsonArray{"1030 0000 0000 0002"},
                                     QJsonArray{"1030-0000-0000-0002"}, QJsonArray{QJsonValue::Null},
                                     QJsonArray{"8880000000000008"}}));
        // 8880000000000000 to 8880000000000004. Their Luhn sums run from 22 to 26 and no fixture
        // rule begins with 888, so both card entries would ask the service about each row. A
        // single recorded request therefore proves that the lookup stopped.
        QJsonArray many;
        for (int i = 0; i < 5; ++i)
            many.append(QJsonArray{QStringLiteral("888000000000000%1").arg(i)});
        QVERIFY(writeBook(path("unknown.xlsx"), {"卡号"}, many));
    }

    // Runs before each data row too, not just once per test function. It also restores list files
    // that bankLists() removed and the addresses other tests changed.
    void init()
    {
        service.reset();
        service.replyKey.clear();
        useService();
        setBankLists(bankNamesFixture, bankRulesFixture);
    }

    // The list paths and the root path are static state that would otherwise still point into the
    // temporary directory. Empty list paths mean the built-in lists, as shippedBankLists() relies
    // on.
    void cleanupTestCase()
    {
        DataToolBox::setBankListPaths(QString(), QString());
        setAppRootPath(QString());
    }

    void flattening_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<FlatMap>("expected");
        // A nested object adds its keys without the parent's: b gives only k = x. An array leaves
        // its length under its own key, so d is 0 and e is 1, with f added from e's element. Plain
        // elements are stored under that same key, which is why g ends as q and not 2.
        QTest::newRow("worked example")
            << QByteArray(R"({"a":1,"b":{"k":"x"},"d":[],"e":[{"f":true}],"g":["p","q"]})")
            << FlatMap{{"a", "1"}, {"k", "x"}, {"d", "0"}, {"e", "1"}, {"f", "true"}, {"g", "q"}};
        // An array without a name uses the empty string as its key.
        QTest::newRow("array at top") << QByteArray("[1,2]") << FlatMap{{"", "2"}};
        // Numbers come out with six significant digits, so a long identifier sent as a JSON number
        // loses its digits; one sent as a string would not pass through this conversion.
        QTest::newRow("long number") << QByteArray(R"({"n":12345678901})") << FlatMap{{"n", "1.23457e+10"}};
        // Null and an empty string both leave the key in the map with empty text, so presence of a
        // key and emptiness of its value are separate questions.
        QTest::newRow("null and empty") << QByteArray(R"({"n":null,"s":""})") << FlatMap{{"n", ""}, {"s", ""}};
        // Dropping the parent's name makes the two k entries collide, and only one can stay in the
        // map.
        QTest::newRow("nested key wins") << QByteArray(R"({"k":"top","o":{"k":"inner"}})") << FlatMap{{"k", "inner"}};
        QTest::newRow("empty object") << QByteArray("{}") << FlatMap{};
    }

    void flattening()
    {
        QFETCH(QByteArray, body);
        QFETCH(FlatMap, expected);
        service.fallback = body;
        // Preset text, because success is signalled by leaving it alone rather than by clearing
        // it. Callers must start with a known value.
        QString error = QStringLiteral("earlier");
        QCOMPARE(ask(&error), expected);
        QCOMPARE(error, QStringLiteral("earlier"));
        // Exactly one request: the helper neither probes the address first nor asks twice.
        QCOMPARE(service.requests, QStringList{"/any"});
    }

    // Four different causes, one expected error text: a caller cannot tell a bad body from a
    // dropped connection, a time-out or a rejected certificate.
    void failures_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("tls");
        QTest::newRow("not json") << int(FakeService::NotJson) << false;
        QTest::newRow("closed without reply") << int(FakeService::CloseWithoutReply) << false;
        QTest::newRow("never answers") << int(FakeService::NeverAnswer) << false;
        QTest::newRow("self-signed certificate") << int(FakeService::Answer) << true;
    }

    void failures()
    {
        QFETCH(int, mode);
        QFETCH(bool, tls);
        // Local, so the TLS server exists for this row only; the plain rows never start it.
        FakeService tlsService;
        FakeService *target = &service;
        if (tls) {
            // Without TLS support the request would fail as well and the row would pass for the
            // wrong reason.
            QVERIFY(QSslSocket::supportsSsl());
            QVERIFY(tlsService.startTls(dir.path()));
            // A perfectly good JSON body, so the expected error can only stem from the
            // certificate.
            tlsService.fallback = R"({"a":1})";
            target = &tlsService;
        }
        target->mode = FakeService::Mode(mode);
        JsonInterface json;
        json.setUrl(target->address("/x"));
        QString error;
        QElapsedTimer clock;
        clock.start();
        QVERIFY(json.get(&error).isEmpty());
        QCOMPARE(error, QStringLiteral("json文件解析错误"));
        // Far above the 1500 ms transfer time-out, so slow machines pass and only a request that
        // hangs fails.
        QVERIFY(clock.elapsed() < 20000);
    }

    // https is allowed for any host here, http only for loopback addresses.
    void addresses_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("https") << "https://host.example/phone/?phone=" << true;
        QTest::newRow("http loopback") << "http://127.0.0.1:1/x" << true;
        // The whole 127.x.x.x range counts as loopback, not just 127.0.0.1.
        QTest::newRow("http loopback range") << "http://127.8.9.10:1/x" << true;
        QTest::newRow("http ::1") << "http://[::1]:1/x" << true;
        QTest::newRow("http elsewhere") << "http://example.com/x" << false;
        // Loopback alone is not enough; the scheme is checked too.
        QTest::newRow("ftp") << "ftp://127.0.0.1/x" << false;
        QTest::newRow("empty") << "" << false;
    }

    // Refused addresses are never asked: the error names the address and the map is empty.
    void addresses()
    {
        QFETCH(QString, address);
        QFETCH(bool, allowed);
        QCOMPARE(JsonInterface::isAllowedAddress(QUrl(address)), allowed);
        // The allowed rows stop at the predicate, so the test does not contact host.example or a
        // port where nothing may be listening.
        if (allowed)
            return;
        JsonInterface json;
        json.setUrl(address);
        QString error;
        QVERIFY(json.get(&error).isEmpty());
        // The address is appended as given; for the empty row the message is just the prefix.
        QCOMPARE(error, QStringLiteral("网络接口地址无效，仅支持https：") + address);
    }

    // Two good requests in a row leave the error text alone; the GUI thread's timers fire while it waits; a worker
    // thread gets its answer too.
    void threads()
    {
        service.fallback = R"({"a":"b"})";
        QString error = QStringLiteral("kept");
        int ticks = 0;
        QTimer timer;
        connect(&timer, &QTimer::timeout, this, [&] { ++ticks; });
        // A zero-interval timer fires whenever the event loop runs, so ticks stays 0 if get()
        // blocks the thread outright.
        timer.start(0);
        QCOMPARE(ask(&error), (FlatMap{{"a", "b"}}));
        QCOMPARE(ask(&error), (FlatMap{{"a", "b"}}));
        timer.stop();
        QCOMPARE(error, QStringLiteral("kept"));
        QVERIFY(ticks > 0);

        FlatMap fromThread;
        QString threadError = QStringLiteral("kept");
        // Built on this thread, so the lambda does not touch the service object from the worker
        // thread.
        const QString url = service.address("/thread");
        // The lambda holds references to locals of this function, which must therefore outlive the
        // thread.
        std::unique_ptr<QThread> thread(QThread::create([&] {
            JsonInterface json;
            json.setUrl(url);
            fromThread = json.get(&threadError);
        }));
        thread->start();
        // Polling keeps this thread's events flowing where a bare wait() would stop them. The
        // results are read only after the thread has finished, so the two threads never use them
        // at the same time.
        QTRY_VERIFY_WITH_TIMEOUT(thread->isFinished(), 10000);
        QCOMPARE(fromThread, (FlatMap{{"a", "b"}}));
        QCOMPARE(threadError, QStringLiteral("kept"));
    }

    // "查归属地" from the header menu: cleaning, the messages, the results with the source's font, the requests.
    void phoneLookup()
    {
        service.replyKey = "phone";
        service.replies["13912345678"] = phoneAnswer;
        // Six keys but no sp: enough not to look like a refusal, yet incomplete, so the cell stays
        // unset.
        service.replies["13800000000"] = R"({"province":"广东","city":"深圳","a":"1","b":"2","c":"3","d":"4"})";
        QVERIFY(open("phones.xlsx"));
        // Frees the page at the end of the test, also when a check below returns early.
        std::unique_ptr<DataToolBox> owner(page);
        GridStore *model = page->model;
        QFont font = fontOf(model, 0, 0);
        Prompt::Script script;
        QVERIFY(run("手机号", "查归属地"));
        // The result column goes in directly after the source column and pushes 备注 from index 1 to
        // 2.
        QCOMPARE(headerOf(model, 1), QStringLiteral("手机号归属地"));
        QCOMPARE(headerOf(model, 2), QStringLiteral("备注"));
        // Spaces and hyphens are dropped before the check, but +86 is not, so the third row has
        // the wrong length. The fourth has eleven characters with a letter among them and gets a
        // message of its own. The empty cell gives no message.
        QCOMPARE(columnTexts(model, 1),
                 (QStringList{"广东深圳移动", "广东深圳移动", "手机号位数错误", "手机号错误", "", ""}));
        QVERIFY(!valueOf(model, 4, 1).isValid());
        QVERIFY(!valueOf(model, 5, 1).isValid());
        QCOMPARE(fontOf(model, 1, 1), font);
        // The first two rows clean to the same number and are both asked about: answers are not
        // reused. Rejected and empty rows cause no request.
        QCOMPARE(service.requests, (QStringList{"/phone/?phone=13912345678", "/phone/?phone=13912345678",
                                                "/phone/?phone=13800000000"}));
        QCOMPARE(messages(script), QStringList{"提示|完成"});
    }

    // The worker slot on its own: a refusal pauses and asks the same row again; progress only on answered rows.
    void phoneRefusalAndProgress()
    {
        service.replyKey = "phone";
        service.replies["13912345678"] = phoneAnswer;
        service.replies["13800000000"] = R"({"province":"广东","city":"深圳","a":"1","b":"2","c":"3","d":"4"})";
        // The service turns down the first two requests, so the first row needs three before it
        // gets its answer.
        service.refusals = 2;
        GridStore model;
        // An answer without sp, an empty cell, a full answer, and a number of wrong length: of
        // these only the third is to report progress.
        fillModel(&model, {"手机号", "结果"},
                  {{"13800000000", QVariant()}, {"", QVariant()}, {"13912345678", QVariant()}, {"1", QVariant()}});
        WorkerDataTool worker;
        QSignalSpy progress(&worker, &Worker::workerComplete);
        QSignalSpy warnings(&worker, &Worker::workerWarning);
        QSignalSpy finished(&worker, &Worker::workerFinished);
        // Called directly instead of through a thread, so the slot has finished and the spies are
        // filled when it returns. The last argument matches the number of rows.
        worker.slotToTellAddress(&model, 0, 4);
        QCOMPARE(columnTexts(&model, 1), (QStringList{"", "", "广东深圳移动", "手机号位数错误"}));
        QCOMPARE(service.requests, (QStringList{"/phone/?phone=13800000000", "/phone/?phone=13800000000",
                                                "/phone/?phone=13800000000", "/phone/?phone=13912345678"}));
        // One warning per refusal. Its text speaks of a minute whatever refusalPause is; here the
        // pause is set to 100.
        QCOMPARE(warnings.size(), 2);
        QCOMPARE(warnings.at(0).at(0).toString(), QStringLiteral("接口短时间调用次数超限，将暂停一分钟后继续调用"));
        QCOMPARE(progress.size(), 1);
        // The answered row is the third of four: 3 / 4 = 75 percent. The end is told by
        // workerFinished, not by a progress of 100.
        QCOMPARE(progress.at(0).at(0).toInt(), 75);
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished.at(0).at(0).toString(), QStringLiteral("提取完成"));

        // A third of three rows is 33.3: the progress is rounded up.
        service.reset();
        service.fallback = phoneAnswer;
        fillModel(&model, {"手机号", "结果"}, {{"13912345678", QVariant()}, {"", QVariant()}, {"", QVariant()}});
        // A new worker and spy, so the signals of the first run are not counted again.
        WorkerDataTool again;
        QSignalSpy third(&again, &Worker::workerComplete);
        again.slotToTellAddress(&model, 0, 3);
        QCOMPARE(third.size(), 1);
        QCOMPARE(third.at(0).at(0).toInt(), 34);
    }

    // A service that cannot be reached ends the lookup at its first request with the helper's error.
    void phoneServiceShut()
    {
        // Listening on port 0 lets the system pick a free port; closing it again gives an address
        // where a connection is refused.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
        const quint16 port = closed.serverPort();
        closed.close();
        setAddresses(QStringLiteral("http://127.0.0.1:%1/phone/?phone=").arg(port), QString());
        QVERIFY(open("shut.xlsx"));
        std::unique_ptr<DataToolBox> owner(page);
        Prompt::Script script;
        QVERIFY(run("手机号", "查归属地"));
        // The first row is judged without the network, the second fails to connect, and the third
        // is left alone, which shows that the loop ended.
        QCOMPARE(columnTexts(page->model, 1), (QStringList{"手机号位数错误", "", ""}));
        QVERIFY(!valueOf(page->model, 1, 1).isValid());
        QVERIFY(!valueOf(page->model, 2, 1).isValid());
        // The error takes the place of the usual 完成 box; the two do not appear together.
        QCOMPARE(messages(script), QStringList{"提示|json文件解析错误"});
    }

    void phoneMask()
    {
        QVERIFY(open("masks.xlsx"));
        std::unique_ptr<DataToolBox> owner(page);
        GridStore *model = page->model;
        QVERIFY(run("手机号", "中间变星号"));
        QCOMPARE(headerOf(model, 1), QStringLiteral("中间变*号"));
        // The first three and last four digits stay, with eight stars between them, so the result
        // has fifteen characters for an eleven-digit number. Hyphens alone are removed first; a
        // space mixed with a hyphen leaves the cell unset, as does a number that is too short.
        QCOMPARE(columnTexts(model, 1), (QStringList{"139********5678", "139********5678", "", ""}));
        QVERIFY(!valueOf(model, 2, 1).isValid());
        QVERIFY(!valueOf(model, 3, 1).isValid());
        for (int r : {0, 1}) {
            // 132 is Qt::AlignCenter, 4 for horizontal plus 128 for vertical.
            QCOMPARE(alignmentOf(model, r, 1), 132);
            QCOMPARE(fontOf(model, r, 1), fontOf(model, r, 0));
        }
        // Masking reports through the page's label instead of a message box, and it works without
        // the service.
        QCOMPARE(page->labelMessage->text(), QStringLiteral("转换完成"));
        QVERIFY(service.requests.isEmpty());
    }

    // Result codes: -1 for empty, -2 for a character that is not a plain digit, 0 for a number
    // that passes, 1 for one that fails.
    void luhn_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<int>("result");
        QTest::newRow("empty") << "" << -1;
        QTest::newRow("letter") << "62a" << -2;
        QTest::newRow("space") << "1030 0000" << -2;
        // QChar::isDigit() accepts full-width digits, so a check built on it would let this one
        // through.
        QTest::newRow("full-width digit") << "１030000000000002" << -2;
        QTest::newRow("valid") << "1030000000000002" << 0;
        QTest::newRow("invalid") << "1030000000000003" << 1;
        // Doubling an 8 gives 16, which counts as 7, and a 9 gives 18, which counts as 9. The sum
        // is 70 and passes; with a final 0 instead of 3 it is 67.
        QTest::newRow("doubled above 9") << "79927398713" << 0;
        QTest::newRow("doubled above 9, wrong") << "79927398710" << 1;
    }

    void luhn()
    {
        QFETCH(QString, number);
        QFETCH(int, result);
        QCOMPARE(luhnCheck(number), result);
    }

    void validity_data()
    {
        addReplyColumns();
        // The service's message is appended to the fixed text, so x appears after the colon.
        QTest::newRow("not validated")
            << QByteArray(R"({"validated":false,"messages":"x","bank":"","cardType":"","key":"1","stat":"ok"})")
            << "卡号不存在：x" << false;
        QTest::newRow("validated")
            << QByteArray(R"({"validated":true,"messages":[],"bank":"ABC","cardType":"DC","key":"1","stat":"ok"})")
            << "卡号有效" << true;
        // The extra key keeps the count at six, so the missing validated is what the row tests.
        QTest::newRow("no validated")
            << QByteArray(R"({"messages":"x","bank":"","cardType":"","key":"1","stat":"ok","more":"y"})")
            << "接口返回异常" << false;
        // Here validated is present and messages is not, which gives a different text from the row
        // above.
        QTest::newRow("True, no messages")
            << QByteArray(R"({"validated":"True","bank":"","cardType":"","key":"1","stat":"ok","more":"y"})")
            << "接口消息异常" << false;
        QTest::newRow("refusal") << QByteArray(R"({"a":1,"b":2})") << refusalText << false;
    }

    // "校验有效性": the Luhn test first, the service for the numbers that fail it, no retry.
    void validity()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, text);
        QFETCH(bool, withFont);
        Prompt::Script script;
        const bool ran = runCardEntry("cards.xlsx", "1030000000000003", reply, "校验有效性");
        // Ownership is taken before `ran` is checked, so a failed run still frees the page.
        std::unique_ptr<DataToolBox> owner(page);
        QVERIFY(ran);
        GridStore *model = page->model;
        QCOMPARE(headerOf(model, 1), QStringLiteral("银行卡号校验有效性"));
        // Row 0 passes the Luhn test and needs no request. Here spaces are refused and hyphens
        // removed, the reverse of the bank names entry, so rows 2 and 4 become the same number and
        // get the service's answer.
        QCOMPARE(columnTexts(model, 1), (QStringList{"卡号有效", "卡号含有非数字字符", text, "", text}));
        QVERIFY(!valueOf(model, 3, 1).isValid());
        for (int r : {2, 4}) {
            if (withFont)
                QCOMPARE(fontOf(model, r, 1), fontOf(model, r, 0));
            else
                QCOMPARE(fontOf(model, r, 1).family(), QStringLiteral("Arial"));
        }
        // Two requests for two equal numbers: no answer is reused, and in the refusal row none is
        // repeated.
        QCOMPARE(service.requests, (QStringList{cardQuery("1030000000000003"), cardQuery("1030000000000003")}));
        QCOMPARE(messages(script), QStringList{"提示|完成"});
    }

    void bankNames_data()
    {
        addReplyColumns();
        // The code CEB is turned into a name through the bank list and CC into 信用卡 through the
        // card types, joined by a full-width comma.
        QTest::newRow("named")
            << QByteArray(R"({"validated":true,"bank":"CEB","cardType":"CC","messages":[],"key":"1","stat":"ok"})")
            << "中国光大银行，信用卡" << true;
        // With a known bank but an unknown card type the cell stays unset; the name is not written
        // alone.
        QTest::newRow("unknown card type")
            << QByteArray(R"({"validated":true,"bank":"CEB","cardType":"XX","messages":[],"key":"1","stat":"ok"})")
            << "" << false;
        QTest::newRow("not validated")
            << QByteArray(R"({"validated":false,"bank":"CEB","cardType":"CC","messages":[],"key":"1","stat":"ok"})")
            << "网络接口未查询到该卡号信息" << false;
        // The service's code must also be in the bank list; otherwise the number counts as not
        // found, just as when it is not validated.
        QTest::newRow("unknown bank")
            << QByteArray(R"({"validated":true,"bank":"NOPE","cardType":"CC","messages":[],"key":"1","stat":"ok"})")
            << "网络接口未查询到该卡号信息" << false;
        QTest::newRow("no messages")
            << QByteArray(R"({"validated":true,"bank":"CEB","cardType":"CC","key":"1","stat":"ok","more":"y"})")
            << "网络接口未查询到该卡号信息" << false;
        // Three keys still count as a refusal.
        QTest::newRow("refusal") << QByteArray(R"({"a":1,"b":2,"c":3})") << refusalText << false;
    }

    // "提取银行名称": the rules first (spaces removed, hyphens refused), the service for the rest.
    void bankNames()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, text);
        QFETCH(bool, withFont);
        Prompt::Script script;
        const bool ran = runCardEntry("banks.xlsx", "8880000000000008", reply, "提取银行名称");
        std::unique_ptr<DataToolBox> owner(page);
        QVERIFY(ran);
        GridStore *model = page->model;
        QCOMPARE(headerOf(model, 1), QStringLiteral("银行名称"));
        // The first two rows begin with 103, whose rule names ABC and DC, so they are answered
        // locally. Only the last number reaches the service.
        QCOMPARE(columnTexts(model, 1),
                 (QStringList{"中国农业银行，储蓄卡", "中国农业银行，储蓄卡", "卡号含有非数字字符", "", text}));
        QCOMPARE(fontOf(model, 1, 1), fontOf(model, 1, 0));
        QVERIFY(!valueOf(model, 3, 1).isValid());
        // An empty text alone would not tell an unset cell from one holding an empty string.
        if (text.isEmpty())
            QVERIFY(!valueOf(model, 4, 1).isValid());
        if (withFont)
            QCOMPARE(fontOf(model, 4, 1), fontOf(model, 4, 0));
        QCOMPARE(service.requests, QStringList{cardQuery("8880000000000008")});
        QCOMPARE(messages(script), QStringList{"提示|提取完成"});
    }

    // An empty rule list asks the service for every digit-only number; a rule with an empty prefix takes them all.
    void bankRulesAtTheEdges()
    {
        // A fallback answers whatever number is asked, which is needed because the numbers now
        // asked about differ.
        service.fallback = R"({"validated":true,"bank":"CEB","cardType":"CC","messages":[],"key":"1","stat":"ok"})";
        setBankLists(bankNamesFixture, "");
        // In place before the page is built, since loading a rule list without a valid line raises
        // a box, as bankLists() shows.
        Prompt::Script script;
        QVERIFY(open("banks.xlsx"));
        std::unique_ptr<DataToolBox> owner(page);
        QVERIFY(page->bankBins.isEmpty());
        QVERIFY(run("银行卡号", "提取银行名称"));
        QCOMPARE(columnTexts(page->model, 1), (QStringList{"中国光大银行，信用卡", "中国光大银行，信用卡",
                                                           "卡号含有非数字字符", "", "中国光大银行，信用卡"}));
        QCOMPARE(service.requests, (QStringList{cardQuery("1030000000000002"), cardQuery("1030000000000002"),
                                                cardQuery("8880000000000008")}));

        service.requests.clear();
        // Each number starts with the empty string, so this rule matches first and the 103 rule
        // behind it is not reached: the order of the list decides.
        setBankLists(bankNamesFixture, ",X,某银行,PC\r\n" + bankRulesFixture);
        QVERIFY(open("banks.xlsx"));
        // `page` already points to the new page here, so this deletes the earlier one and takes
        // over the new.
        owner.reset(page);
        QVERIFY(run("银行卡号", "提取银行名称"));
        QCOMPARE(columnTexts(page->model, 1),
                 (QStringList{"某银行，预付费卡", "某银行，预付费卡", "卡号含有非数字字符", "", "某银行，预付费卡"}));
        QVERIFY(service.requests.isEmpty());
    }

    // Without usable addresses nothing is asked: the lookup says so in a box, the bank operations in the cells that
    // would need the service. writeConfig keeps a set address and adds the missing keys empty.
    void addressesNotSet()
    {
        QVERIFY(QFile::remove(configPath));
        QVERIFY(WorkerCom::writeConfig());
        QCOMPARE(WorkerCom::webAddress("phone"), QString());
        {
            // The inner scope closes the file before config.ini is written again below.
            QFile file(configPath);
            QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Text));
            QVERIFY(QString::fromUtf8(file.readAll()).contains("[web]\nbankcard=\nphone=\n"));
        }

        QVERIFY(open("phones.xlsx"));
        std::unique_ptr<DataToolBox> owner(page);
        Prompt::Script script;
        // choose() and not run(): the refusal must come before any work starts, so there is
        // nothing to wait for.
        QVERIFY(choose(page, 0, "手机号", "查归属地"));
        QCOMPARE(messages(script),
                 QStringList{"提示|未设置有效的手机号归属地查询接口地址（config.ini 的 web/phone）"});
        // Still the two columns of the workbook: the address is checked before the result column
        // is inserted.
        QCOMPARE(page->model->columnCount(), 2);
        QVERIFY(!page->isRunning);

        // An address that is not https counts as not set.
        setAddresses(QStringLiteral("http://example.com/phone/?phone="), QString());
        script.clearRequests();
        QVERIFY(choose(page, 0, "手机号", "查归属地"));
        QCOMPARE(messages(script),
                 QStringList{"提示|未设置有效的手机号归属地查询接口地址（config.ini 的 web/phone）"});
        QCOMPARE(page->model->columnCount(), 2);
        owner.reset();

        // The bank-card lookups likewise: one warning naming the setting, no column written.
        script.clearRequests();
        QVERIFY(open("cards.xlsx"));
        owner.reset(page);
        const int cardColumns = page->model->columnCount();
        QVERIFY(choose(page, 0, "银行卡号", "校验有效性"));
        QCOMPARE(page->model->columnCount(), cardColumns);
        QCOMPARE(messages(script), QStringList{"提示|" + noAddressText});
        QVERIFY(open("banks.xlsx"));
        owner.reset(page);
        script.clearRequests();
        const int bankColumns = page->model->columnCount();
        QVERIFY(choose(page, 0, "银行卡号", "提取银行名称"));
        QCOMPARE(page->model->columnCount(), bankColumns);
        QCOMPARE(messages(script), QStringList{"提示|" + noAddressText});
        QVERIFY(!page->isRunning);
        QVERIFY(service.requests.isEmpty());

        // A set address survives the next save of the configuration.
        setAddresses(QStringLiteral("https://host.example/phone/?phone="), QString());
        // writeConfig() must merge with what is in the file; writing only its own defaults would
        // wipe an address set by hand.
        QVERIFY(WorkerCom::writeConfig());
        QCOMPARE(WorkerCom::webAddress("phone"), QStringLiteral("https://host.example/phone/?phone="));
        QVERIFY(WorkerCom::readConfig());
        QCOMPARE(WorkerCom::webAddress("phone"), QStringLiteral("https://host.example/phone/?phone="));
    }

    void bankLists_data()
    {
        QTest::addColumn<QByteArray>("names");
        QTest::addColumn<QByteArray>("rules");
        QTest::addColumn<bool>("namesMissing");
        QTest::addColumn<bool>("rulesMissing");
        QTest::addColumn<FlatMap>("expectedNames");
        QTest::addColumn<QStringList>("expectedRules");
        QTest::addColumn<QStringList>("boxes");
        // Bank lines need exactly two fields: "A,B,C" is skipped, while "A," counts and gives an
        // empty name. ABC occurs twice and the later name wins. Rules need exactly four fields, so
        // the lines with three and five are dropped.
        QTest::newRow("odd lines skipped")
            << QByteArray("A,B,C\r\nA,\r\n\r\nABC,中国农业银行\r\nABC,农行\r\n")
            << QByteArray("103,ABC,中国农业银行\r\n303,CEB,中国光大银行,DC\r\n1,2,3,4,5\r\n\r\n356390,CITIC,中信银行,CC")
            << false << false << FlatMap{{"A", ""}, {"ABC", "农行"}}
            << QStringList{"303|CEB|中国光大银行|DC", "356390|CITIC|中信银行|CC"} << QStringList{};
        // A missing bank list ends the loading: the rules stay empty although their file is fine,
        // and there is one box. The box names the built-in path even though the test uses another.
        QTest::newRow("bank list missing")
            << QByteArray() << bankRulesFixture << true << false << FlatMap{} << QStringList{}
            << QStringList{"提示|银行名称文件（/data/banklist.txt）读取失败"};
        // A file that can be read but has no usable line is milder: a box appears, yet the rules
        // are still loaded.
        QTest::newRow("no valid bank line")
            << QByteArray("A,B,C\r\n\r\nX") << QByteArray("103,ABC,中国农业银行,DC") << false << false << FlatMap{}
            << QStringList{"103|ABC|中国农业银行|DC"}
            << QStringList{"提示|银行名称文件（/data/banklist.txt）没有读到有效数据"};
        QTest::newRow("rule file missing")
            << QByteArray("ABC,中国农业银行") << QByteArray() << false << true << FlatMap{{"ABC", "中国农业银行"}}
            << QStringList{} << QStringList{"提示|银行卡号文件（/data/bankNumbList.txt）读取失败"};
        QTest::newRow("no valid rule line")
            << QByteArray("ABC,中国农业银行") << QByteArray("1,2,3\r\n") << false << false
            << FlatMap{{"ABC", "中国农业银行"}} << QStringList{}
            << QStringList{"提示|银行名称文件（/data/bankNumbList.txt）没有读到有效数据"};
    }

    void bankLists()
    {
        QFETCH(QByteArray, names);
        QFETCH(QByteArray, rules);
        QFETCH(bool, namesMissing);
        QFETCH(bool, rulesMissing);
        QFETCH(FlatMap, expectedNames);
        QFETCH(QStringList, expectedRules);
        QFETCH(QStringList, boxes);
        // Both files are written even for the "missing" rows and removed afterwards, so the set
        // paths point to files that do not exist.
        setBankLists(names, rules);
        if (namesMissing)
            QVERIFY(QFile::remove(path("banks.txt")));
        if (rulesMissing)
            QVERIFY(QFile::remove(path("rules.txt")));
        // Must exist before the constructor runs, because the boxes appear while the page is being
        // built.
        Prompt::Script script;
        DataToolBox built(PageTest::toolRecord(20));
        QCOMPARE(messages(script), boxes);
        QCOMPARE(built.bankNames, expectedNames);
        QStringList ruleTexts;
        for (const QStringList &rule : built.bankBins)
            ruleTexts.append(rule.join('|'));
        QCOMPARE(ruleTexts, expectedRules);
        // The card types do not depend on either file, so they are complete even when both lists
        // come out empty.
        QCOMPARE(built.cardTypes,
                 (FlatMap{{"DC", "储蓄卡"}, {"CC", "信用卡"}, {"SCC", "准贷记卡"}, {"PC", "预付费卡"}}));
    }

    // The two lists that ship with the program, and a page reading them.
    void shippedBankLists()
    {
        DataToolBox::setBankListPaths(QString(), QString());
        QFile namesFile(QStringLiteral(":/data/banklist.txt"));
        QVERIFY(namesFile.open(QIODevice::ReadOnly));
        QFile rulesFile(QStringLiteral(":/data/bankNumbList.txt"));
        QVERIFY(rulesFile.open(QIODevice::ReadOnly));
        const QList<QByteArray> nameLines = namesFile.readAll().split('\n');
        const QList<QByteArray> ruleLines = rulesFile.readAll().split('\n');
        // Exact counts, so adding or removing a line in a shipped list means changing these
        // numbers too.
        QCOMPARE(nameLines.size(), 278);
        QCOMPARE(ruleLines.size(), 1752);
        QStringList prefixes;
        for (const QList<QByteArray> *lines : {&nameLines, &ruleLines}) {
            for (int i = 0; i < lines->size(); ++i) {
                QByteArray line = lines->at(i);
                // Splitting at \n leaves the \r on each line but the last, which also proves that
                // the file does not end in a line break.
                QVERIFY2(i == lines->size() - 1 ? !line.endsWith('\r') : line.endsWith('\r'), line.constData());
                line.chop(line.endsWith('\r') ? 1 : 0);
                // The loader drops lines with another number of fields without a word, so a stray
                // comma in a name would lose that bank.
                QCOMPARE(line.split(',').size(), lines == &nameLines ? 2 : 4);
                if (lines == &ruleLines)
                    prefixes.append(QString::fromLatin1(line.split(',').at(0)));
            }
        }
        QVERIFY(nameLines.contains("ABC,中国农业银行\r"));
        for (const char *rule : {"103,ABC,中国农业银行,DC\r", "303,CEB,中国光大银行,DC\r"})
            QVERIFY2(ruleLines.contains(rule), rule);
        // Without \r this can only match the last line, given the check in the loop above.
        QVERIFY(ruleLines.contains("999999,HXBANK,华夏银行,DC"));
        // No prefix begins another: next to each other once sorted, none starts the following one.
        std::sort(prefixes.begin(), prefixes.end());
        // Comparing neighbours is enough because strings that share a beginning sort directly
        // behind it, as 103 and 1035 would. Duplicates fail as well, since a string starts with
        // itself. With no overlaps, the order of the rules cannot change a result.
        for (int i = 1; i < prefixes.size(); ++i)
            QVERIFY2(!prefixes.at(i).startsWith(prefixes.at(i - 1)), qPrintable(prefixes.at(i)));

        Prompt::Script script;
        DataToolBox built(PageTest::toolRecord(20));
        QVERIFY(script.requests().isEmpty());
        QCOMPARE(built.bankNames.value("CEB"), QStringLiteral("中国光大银行"));
        QCOMPARE(built.bankBins.first(), (QStringList{"103", "ABC", "中国农业银行", "DC"}));
        QCOMPARE(built.bankBins.last(), (QStringList{"999999", "HXBANK", "华夏银行", "DC"}));
    }

    // Closing the page during a lookup: the refusal pause and a reply in flight end at once, the extraction on the
    // GUI thread stops after its current reply and the page closes then. No end box, no crash.
    void closeDuringLookups_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("refusing");
        QTest::newRow("refusal pause") << "查归属地" << true;
        QTest::newRow("reply in flight") << "校验有效性" << false;
        QTest::newRow("bank names") << "提取银行名称" << false;
    }

    void closeDuringLookups()
    {
        QFETCH(QString, label);
        QFETCH(bool, refusing);
        // Both are static and shared with the other tests, so they are kept here and put back at
        // the end.
        const int pauseBefore = WorkerDataTool::refusalPause;
        const int timeoutBefore = JsonInterface::transferTimeout;
        // Ten minutes: a test that finishes in seconds can only do so if closing cuts the wait
        // short.
        WorkerDataTool::refusalPause = 600000;
        const bool gui = label == QStringLiteral("提取银行名称");
        // The GUI-thread extraction waits for its reply: a time-out it can reach, well below the others' waits.
        JsonInterface::transferTimeout = gui ? 3000 : 600000;
        // Enough refusals that the lookup cannot get past its first request by itself.
        if (refusing)
            service.refusals = 1000;
        else
            service.mode = FakeService::NeverAnswer;
        setBankLists(bankNamesFixture, bankRulesFixture);
        QVERIFY(open(refusing ? "shut.xlsx" : "unknown.xlsx"));
        // The page deletes itself once closed, so it is watched rather than owned; a unique_ptr
        // would delete it a second time.
        QPointer<DataToolBox> guard(page);
        Prompt::Script script;
        QElapsedTimer clock;
        clock.start();
        bool closedEarly = false;
        QTimer closer;
        // Waits for the first request so that the close falls in the middle of the lookup. The
        // timer stops before close() so that it is tried only once.
        connect(&closer, &QTimer::timeout, this, [&] {
            if (service.requests.isEmpty() || !guard)
                return;
            closer.stop();
            closedEarly = guard->close();
        });
        closer.start(20);
        const QString submenu = refusing ? QStringLiteral("手机号") : QStringLiteral("银行卡号");
        // For the GUI-thread extraction this does not return until the work is over; the timer
        // above fires from the event loop that runs while the reply is awaited.
        QVERIFY(choose(page, 0, submenu, label));
        QTRY_VERIFY_WITH_TIMEOUT(guard.isNull(), 20000);
        QVERIFY(clock.elapsed() < 15000);
        // The GUI-thread extraction refused the close while its reply was awaited, and closed after it.
        QCOMPARE(closedEarly, !gui);
        // The remaining rows are not asked about after the close, and a refused row is not asked
        // again.
        QCOMPARE(service.requests.size(), 1);
        QVERIFY(!messages(script).contains(QStringLiteral("提示|完成")));
        QVERIFY(!messages(script).contains(QStringLiteral("提示|提取完成")));
        WorkerDataTool::refusalPause = pauseBefore;
        JsonInterface::transferTimeout = timeoutBefore;
    }
};

// Supplies main() with the application object that the widgets need.
QTEST_MAIN(DataToolBoxWebTest)
#include "tst_datatoolboxweb.moc"
