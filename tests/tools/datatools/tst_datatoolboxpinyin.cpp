// The entries of the submenu "汉字转拼音码" of the data toolbox, the pinyin functions and their tables: initials and
// full pinyin written from the header menu of a page showing a workbook written by openpyxl.
#include "tools/datatools/DataToolBox.h"
#include "tools/datatools/PinyinConvert.h"
#include "tools/datatools/PinyinTables.h"

#include "DataToolFixtures.h"

#include <QHash>
#include <QLabel>
#include <QSet>

using namespace DataToolTest;

namespace {

// tables() compares this list with the syllable table index by index, so the order within a letter
// matters and is not alphabetical: "a ao ang ai an". It must be at least as long as the table,
// because order.at(i) is read for every table index.
const char *const syllableOrder = R"(
a ao ang ai an
bai ba ban bang bao ben bei beng bi bian biao bie bin bing bo bu
ca cai can cang cao ce cen ceng cha chai chan chang che chao chen cheng chi chong chou chua chu chuan chuang chuai chui chun cong ci chuo cu cou cun cuan cui cuo
da dang dan dai de dao dei deng den dia di die diao dian diu ding du dou dong dui duan duo dun
e en ei eng er
fa fang fan feng fen fei fou fo fu
ga gai gang gan gao gei ge geng gen gu gou gong guai gua guan gui guang gun guo
han hai ha hao hang hen hei he hong heng hu hua huan huai hou hun huang huo hui
ji jiang jie jiao jian jia jiu ju jiong jing jin jun juan jue
ka kai ken kao kan ke kang kua ku kou kong keng kuan kuai kui kuang kun kuo
lan la lai lang lao leng le li lei lia lian liang liao lie lin liu ling long lou lu lv luan lue lve lun luo
m mai ma man mang mao mei me men meng mi mian miao min mie ming miu mo mou mu
na nai nan nao nang ne nei nen neng ng ni nian niang niao nie nin ning niu nou nong nu nv nuan nun nve nuo
ou o
pa pai pan pang pao pei pen pi peng pian piao pie ping pin po pou pu
qi qia qian qing qie qin qiao qiang qiu qu que qiong quan qun
rao rang ran re reng ren rong ri rou ru rui ruan run ruo
sang san sai sa sao seng sen se sha shai shang shan she shao shei shen shou shi sheng shu shua shuang shuan shuai shui shun song shuo si sou su suan sui sun suo
ta tan tai tao tang te teng tiao tian ti tie tou tu tong ting tuan tun tui tuo
wa wai wei wang wen wan weng wo wu
xi xia xian xiang xiao xing xin xie xiong xu xiu xue xuan xun
ya yan yao yang ye yi yin ying yo yong you yue yuan yu yun
za zan zao zang zai ze zeng zen zei zha zhai zhan zhao zhang zhe zhei zhong zheng zhi zhou zhua zhu zhen zhuai zhui zhuang zhuan zhun zhuo zou zong zi zu zun zui zuan zuo
)";

// Searches the table from the front and returns a reference to the first matching record's
// characters. The static empty string gives an unknown syllable something lasting to refer to; a
// check that looks for a character in it then fails.
const QString &charsOf(const QString &syllable)
{
    static const QString none;
    for (const PinyinSyllable &record : pinyinSyllableTable())
        if (record.syllable == syllable)
            return record.chars;
    return none;
}

} // namespace

// operations() drives the two menu entries through a page, while functions() and tables() call the
// conversions and read the tables directly, without a workbook.
class DataToolBoxPinyinTest : public PageCase
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        // The values mix Chinese with letters, digits and a space to show where separators go.
        // '2020-01-02' is a text, not a date, and the closing None is an empty cell. Italic type
        // on the first column alone makes a copied font visible.
        static const char *script = R"(
import sys, openpyxl
from openpyxl.styles import Font
wb = openpyxl.Workbook(); ws = wb.active; ws.title = 'S'
ws.append(['名', '旁'])
for v in ['张三', '重庆', '银行', 'Ab张', '张A', '张1', '1张', '张 三', '2020-01-02', None]:
    ws.append([v, 'x'])
for row in ws.iter_rows(min_row=2, max_col=1):
    row[0].font = Font(name='Arial', italic=True)
wb.save(sys.argv[1] + '/names.xlsx')
)";
        TABULON_PYTHON(result, QString::fromUtf8(script), {dir.path()});
    }

    void operations()
    {
        QVERIFY(open(QStringLiteral("names.xlsx")));
        const int rows = page->model->rowCount();
        // Nine texts and one empty cell. The expected lists below have nine entries, so row 9 is
        // checked separately.
        QCOMPARE(rows, 10);
        // A marker text: it must still be there at the end, which shows that neither pinyin entry
        // writes a status.
        page->labelMessage->setText(QStringLiteral("旧"));

        QVERIFY(choose(page, 0, QStringLiteral("汉字转拼音码"), QStringLiteral("简拼")));
        QCOMPARE(headerOf(page->model, 1), QStringLiteral("简拼"));
        QVERIFY(!page->isRunning);
        // A Chinese character becomes the first letter of its syllable, and other characters stay
        // as they are, so "张 三" keeps its space and gives "z s".
        const QStringList initials{"zs", "zq", "yx", "Abz", "zA", "z1", "1z", "z s", "2020-01-02"};
        for (int r = 0; r < initials.size(); ++r) {
            QCOMPARE(valueOf(page->model, r, 1).toString(), initials.at(r));
            QVERIFY(fontOf(page->model, r, 1).italic());
        }

        // Started from the source column again, so the new column lands at index 1 and the
        // initials move to 2.
        QVERIFY(choose(page, 0, QStringLiteral("汉字转拼音码"), QStringLiteral("全拼")));
        QCOMPARE(headerOf(page->model, 1), QStringLiteral("全拼"));
        QCOMPARE(headerOf(page->model, 2), QStringLiteral("简拼"));
        QCOMPARE(headerOf(page->model, 3), QStringLiteral("旁"));
        // The expected strings fit one rule: a space goes in where a letter, typed or from pinyin,
        // is followed by something other than a Latin letter. "张1" gives "zhang 1" but "1张" gives
        // "1zhang", and "张 三" gets a second space beside its own. 行 is read xing even in 银行, so
        // the surrounding word does not pick the reading.
        const QStringList fulls{"zhang san", "zhong qing", "yin xing", "Ab zhang", "zhangA",
                                "zhang 1",   "1zhang",     "zhang  san", "2020-01-02"};
        for (int r = 0; r < fulls.size(); ++r) {
            QCOMPARE(valueOf(page->model, r, 1).toString(), fulls.at(r));
            QVERIFY(fontOf(page->model, r, 1).italic());
        }
        // An empty source gives empty cells in both result columns, and its italic font is not
        // carried over.
        for (int c : {1, 2}) {
            QVERIFY(valueOf(page->model, 9, c).toString().isEmpty());
            QVERIFY(!fontOf(page->model, 9, c).italic());
        }
        QCOMPARE(page->labelMessage->text(), QStringLiteral("旧"));
        // The source column itself is left unchanged by both entries.
        QCOMPARE(valueOf(page->model, 0, 0).toString(), QStringLiteral("张三"));
        delete page;
    }

    void functions()
    {
        // One character gives one reading, whatever word it may stand in. The vowel ü is written
        // v, as in nv and lve.
        const QList<QPair<const char *, const char *>> readings{{"了", "liao"}, {"乐", "yue"}, {"长", "chang"},
                                                                {"单", "dan"},  {"女", "nv"},  {"略", "lve"}};
        for (const auto &pair : readings)
            QCOMPARE(getCharPinyin(QString::fromUtf8(pair.first)), QString::fromUtf8(pair.second));
        // Input without a reading comes back unchanged: characters outside the table's range, one
        // stored as a surrogate pair, a text of two letters and the empty string.
        for (const char *same : {"〇", "𠀀", "ab", "ａ", "あ", ""})
            QCOMPARE(getCharPinyin(QString::fromUtf8(same)), QString::fromUtf8(same));

        // The same spacing rule on plain text: the space goes before the digit or comma that
        // follows a letter, not after it, and a space already there is kept, so "ab cd" gets two.
        QCOMPARE(getPinyin(QStringLiteral("Ab1"), true), QStringLiteral("Ab 1"));
        QCOMPARE(getPinyin(QStringLiteral("a,b"), true), QStringLiteral("a ,b"));
        QCOMPARE(getPinyin(QStringLiteral("ab cd"), true), QStringLiteral("ab  cd"));
        QCOMPARE(getPinyin(QStringLiteral("张abc"), true), QStringLiteral("zhangabc"));
        QCOMPARE(getPinyin(QStringLiteral("张三"), false), QStringLiteral("zhangsan"));
        // The surrogate pair must pass through whole; handling its two halves separately could
        // damage the character.
        QCOMPARE(getPinyinInitials(QStringLiteral("〇ａ𠀀张")), QStringLiteral("〇ａ𠀀z"));
        QCOMPARE(getPinyinInitials(QString()), QString());

        // With the flag set, a surname's own reading wins: 单 is shan as a surname and dan
        // otherwise.
        QCOMPARE(getSurnamePinyin(QStringLiteral("单"), true), QStringLiteral("shan"));
        QCOMPARE(getSurnamePinyin(QStringLiteral("单"), false), QStringLiteral("dan"));
        QCOMPARE(getSurnamePinyin(QStringLiteral("尉迟"), true), QStringLiteral("yuchi"));
        // The surname reading applies to 尉迟 alone. With a given name attached the text is read
        // character by character, so yuchi becomes weichi.
        QCOMPARE(getSurnamePinyin(QStringLiteral("尉迟某"), true), QStringLiteral("weichimou"));

        // The lists start with junk to show that the call replaces their content and does not
        // append to it.
        QStringList letters{"x"}, syllables{"y"};
        QCOMPARE(getCharReadings(QStringLiteral("长"), letters, syllables), 0);
        QCOMPARE(letters, (QStringList{"c", "z"}));
        QCOMPARE(syllables, (QStringList{"chang", "zhang"}));
        QCOMPARE(getCharReadings(QStringLiteral("a"), letters, syllables), 0);
        QCOMPARE(letters, QStringList{"a"});
        QCOMPARE(syllables, QStringList{"a"});
        // A character without readings returns -1 and leaves the letters of the previous call in
        // place, so a caller has to look at the result before using the lists.
        QCOMPARE(getCharReadings(QStringLiteral("𠀀"), letters, syllables), -1);
        QCOMPARE(letters, QStringList{"a"});

        QString initials = "x", fulls = "y";
        QCOMPARE(getAllReadings(QStringLiteral("重庆"), initials, fulls), 0);
        // 重 has the readings chong and zhong and 庆 has one, which makes two combinations, joined
        // by a space. The initials and the full forms come in the same order.
        QCOMPARE(initials, QStringLiteral("cq zq"));
        QCOMPARE(fulls, QStringLiteral("chongqing zhongqing"));
        // Three characters with two readings each: eight combinations, the leftmost moving fastest.
        QCOMPARE(getAllReadings(QStringLiteral("长长长"), initials, fulls), 0);
        QCOMPARE(initials, QStringLiteral("ccc zcc czc zzc ccz zcz czz zzz"));
        // Unlike getCharReadings, a failure here empties both outputs.
        QCOMPARE(getAllReadings(QString(), initials, fulls), -1);
        QVERIFY(initials.isEmpty() && fulls.isEmpty());

        // Each entry holds the name, the expected surname and the expected given name. A
        // two-character surname is preferred to a one-character one: 张王美丽 splits after 张王, not
        // after 张. Where no surname is split off, as with 某 or a name containing a space, the
        // whole text becomes the given name.
        const QList<QStringList> names{{"司马某", "司马", "某"}, {"欧阳一二", "欧阳", "一二"}, {"张王美丽", "张王", "美丽"},
                                       {"张小明", "张", "小明"}, {"李四", "李", "四"},         {"某", "", "某"},
                                       {"张 三", "", "张 三"},   {"", "", ""}};
        for (const QStringList &name : names) {
            // Both strings start with junk, so the empty name also proves that the outputs are
            // overwritten.
            QString surname = "x", given = "y";
            splitChineseName(name.at(0), surname, given);
            QCOMPARE(surname, name.at(1));
            QCOMPARE(given, name.at(2));
        }
    }

    void tables()
    {
        const QVector<PinyinSyllable> &table = pinyinSyllableTable();
        // The raw string begins with a line break; without SkipEmptyParts an empty first entry
        // would shift every index by one.
        const QStringList order = QString::fromLatin1(syllableOrder).split(QRegExp("\\s+"), Qt::SkipEmptyParts);
        QCOMPARE(table.size(), 411);
        QSet<QString> firstLetters;
        QHash<QChar, int> count;
        for (int i = 0; i < table.size(); ++i) {
            const PinyinSyllable &record = table.at(i);
            QCOMPARE(record.syllable, order.at(i));
            // The letter is a single one even for zh, ch and sh, so chua is filed under "c".
            QCOMPARE(record.letter, record.syllable.left(1));
            QVERIFY2(!record.chars.isEmpty(), qPrintable(record.syllable));
            firstLetters.insert(record.letter);
            // A character may occur once per record. That makes the number of records it appears
            // in, kept in count, equal to its number of readings.
            QSet<QChar> seen;
            for (const QChar ch : record.chars) {
                QVERIFY(ch.unicode() >= 0x4E00 && ch.unicode() <= 0x9FA5);
                QVERIFY2(!seen.contains(ch), qPrintable(record.syllable));
                seen.insert(ch);
                ++count[ch];
            }
        }
        // 26 letters less i, u and v, with which no syllable in the list begins.
        QCOMPARE(firstLetters.size(), 23);

        // Every character with several readings has one preferred reading among them, no other character has one.
        QHash<QChar, QString> preferred;
        for (const PinyinPair &pair : pinyinPreferredTable()) {
            QCOMPARE(pair.text.size(), 1);
            QVERIFY(!preferred.contains(pair.text.at(0)));
            preferred.insert(pair.text.at(0), pair.pinyin);
            // A preferred reading must be one that the syllable table itself lists for the
            // character.
            QVERIFY2(charsOf(pair.pinyin).contains(pair.text.at(0)), qPrintable(pair.text));
        }
        for (auto it = count.cbegin(); it != count.cend(); ++it)
            QCOMPARE(preferred.contains(it.key()), it.value() > 1);
        // The loop above visits only characters of the syllable table; equal sizes rule out extra
        // preferred entries. Dereferencing a QHash iterator yields the value, so the lambda
        // receives the count.
        QCOMPARE(preferred.size(), int(std::count_if(count.cbegin(), count.cend(), [](int n) { return n > 1; })));

        // These pin the readings chosen for common characters. 行 as xing, for example, is what
        // makes 银行 come out as "yin xing" in operations().
        const QList<QPair<const char *, const char *>> preferredRows{
            {"长", "chang"}, {"重", "zhong"}, {"行", "xing"}, {"乐", "yue"},  {"着", "zhuo"}, {"还", "huan"},
            {"觉", "jiao"},  {"角", "jiao"},  {"的", "de"},   {"地", "di"},   {"得", "de"},   {"大", "da"},
            {"都", "dou"},   {"和", "he"},    {"会", "hui"},  {"说", "shuo"}, {"率", "shuai"}, {"系", "xi"},
            {"参", "can"},   {"单", "dan"},   {"曾", "ceng"}, {"解", "jie"},  {"区", "qu"},   {"朴", "pu"},
            {"仇", "chou"},  {"查", "cha"},   {"盖", "gai"},  {"翟", "di"},   {"覃", "tan"},  {"种", "zhong"},
            {"藏", "cang"},  {"便", "bian"},  {"调", "tiao"}, {"省", "sheng"}, {"阿", "a"},   {"呵", "he"}};
        for (const auto &row : preferredRows)
            QCOMPARE(preferred.value(QString::fromUtf8(row.first).at(0)), QString::fromUtf8(row.second));

        const QList<QPair<const char *, const char *>> records{
            {"chua", "欻"}, {"dia", "嗲"},   {"lia", "俩"},        {"neng", "能"},       {"nun", "黁"},
            {"shei", "谁"}, {"zhei", "这"},  {"a", "吖阿呵啊腌锕錒嗄厑"}, {"lue", "寽畧稤鋝鋢"}, {"lve", "掠略锊圙"},
            {"nv", "女"},   {"nve", "疟虐"}, {"m", "呒呣姆"},       {"ng", "嗯唔"}};
        // A record holds its listed characters, and others only where it is their one reading (钕 nv, 擽 lve).
        for (const auto &record : records) {
            const QString listed = QString::fromUtf8(record.second);
            const QString &chars = charsOf(QString::fromLatin1(record.first));
            for (const QChar ch : listed)
                QVERIFY2(chars.contains(ch), record.first);
            for (const QChar ch : chars)
                QVERIFY2(listed.contains(ch) || count.value(ch) == 1, record.first);
        }
        // Exactly the nine characters listed above, so this record has no additions.
        QCOMPARE(charsOf(QStringLiteral("a")).size(), 9);
        QVERIFY(charsOf(QStringLiteral("nv")).contains(QChar(0x9495))); // 钕
        for (const QChar ch : QStringLiteral("驴闾吕侣旅铝屡缕履律虑绿率氯滤"))
            QVERIFY(charsOf(QStringLiteral("lv")).contains(ch));
        // With a single reading, 了 needs no preferred entry and getCharPinyin returns liao.
        QCOMPARE(count.value(QChar(0x4E86)), 1); // 了
        QVERIFY(charsOf(QStringLiteral("liao")).contains(QChar(0x4E86)));
        QCOMPARE(count.value(QChar(0x8840)), 1); // 血
        QVERIFY(charsOf(QStringLiteral("xie")).contains(QChar(0x8840)));

        const QVector<PinyinPair> &surnames = surnamePinyinTable();
        QCOMPARE(surnames.size(), 552);
        // count_if returns a signed difference type and QCOMPARE wants both sides of one type,
        // hence 490L. The other 62 of the 552 entries are longer than one character.
        QCOMPARE(std::count_if(surnames.cbegin(), surnames.cend(), [](const PinyinPair &p) { return p.text.size() == 1; }),
                 490L);
        QCOMPARE(surnames.first().text, QStringLiteral("赵"));
        QCOMPARE(surnames.first().pinyin, QStringLiteral("zhao"));
        // As a surname 覃 is qin, while its preferred general reading above is tan, so the two
        // tables must stay separate.
        QCOMPARE(surnames.last().text, QStringLiteral("覃"));
        QCOMPARE(surnames.last().pinyin, QStringLiteral("qin"));
        const QStringList &compounds = compoundSurnameList();
        QCOMPARE(compounds.size(), 90);
        QCOMPARE(compounds.first(), QStringLiteral("欧阳"));
        QCOMPARE(compounds.last(), QStringLiteral("邓真"));
    }
};

QTEST_MAIN(DataToolBoxPinyinTest)
#include "tst_datatoolboxpinyin.moc"
