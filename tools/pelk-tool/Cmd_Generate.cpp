// pelk-tool generate-catalogue OUT [--books N] [--pages M] [--page-chars C]
//     [--trees T] [--nodes K] [--page-size P] [--indexes] [--plain]
//
// Writes a large synthetic catalogue for benchmarks and tests: N standards of
// M pages each, every page about C characters of varied Chinese text, T
// trees holding K nodes together, built with the catalogue writer at page size P
// and then encrypted with the settings' password like a real catalogue
// (--plain keeps the stock format). Without --indexes the page-text and
// tree-node tables have no index, as a vendor's file may have.
//
// Every tree has three levels: 20 folders at the top, up to 100 folders under
// each of them, and the remaining nodes, standards, spread over the second
// level. Nodes are stored level by level with the children of different
// parents interleaved, so that no parent's children lie together.
#include "Commands.h"

#include "catalogue/CatalogueWriter.h"
#include "storage/PageCodec.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <random>

namespace
{

struct GeneratorOptions {
    QString outFile;
    int books = 3000;
    int pagesPerBook = 100;
    int pageChars = 480;
    int trees = 4;
    int nodes = 200000;
    int pageSize = 1024;
    bool indexes = false;
    bool plain = false;
};

int positiveNumber(const QString &option, const QString &text)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok || value <= 0)
        throw ToolError(QStringLiteral("%1 takes a positive number, not %2").arg(option, text));
    return value;
}

GeneratorOptions parseOptions(const QStringList &args)
{
    if (args.isEmpty())
        throw ToolError(QStringLiteral("usage: generate-catalogue OUT [--books N] [--pages M] "
                                       "[--page-chars C] [--trees T] [--nodes K] "
                                       "[--page-size P] [--indexes] [--plain]"));
    GeneratorOptions options;
    options.outFile = args.at(0);
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString &option = args.at(i);
        if (option == QLatin1String("--indexes")) {
            options.indexes = true;
            continue;
        }
        if (option == QLatin1String("--plain")) {
            options.plain = true;
            continue;
        }
        if (i + 1 >= args.size())
            throw ToolError(QStringLiteral("%1 needs a value").arg(option));
        const int value = positiveNumber(option, args.at(++i));
        if (option == QLatin1String("--books"))
            options.books = value;
        else if (option == QLatin1String("--pages"))
            options.pagesPerBook = value;
        else if (option == QLatin1String("--page-chars"))
            options.pageChars = value;
        else if (option == QLatin1String("--trees"))
            options.trees = value;
        else if (option == QLatin1String("--nodes"))
            options.nodes = value;
        else if (option == QLatin1String("--page-size"))
            options.pageSize = value;
        else
            throw ToolError(QStringLiteral("unknown option %1").arg(option));
    }
    if (options.pageSize < 512 || options.pageSize > 65536 ||
        (options.pageSize & (options.pageSize - 1)) != 0)
        throw ToolError(QStringLiteral("--page-size must be a power of two from 512 to 65536"));
    return options;
}

// Words of the construction standards' language, the stuff of page texts.
const char *const kTerms[] = {
    "混凝土",   "钢筋",     "结构",     "设计",         "施工",       "荷载",     "抗震",
    "基础",     "地基",     "梁",       "柱",           "板",         "墙体",     "屋面",
    "楼板",     "框架",     "剪力墙",   "砌体",         "钢结构",     "木结构",   "构件",
    "节点",     "连接",     "焊缝",     "螺栓",         "锚固",       "保护层",   "裂缝宽度",
    "挠度",     "承载力",   "稳定性",   "变形",         "位移",       "刚度",     "强度等级",
    "抗拉强度", "抗压强度", "弹性模量", "配筋率",       "箍筋",       "纵向钢筋", "预应力",
    "张拉",     "灌浆",     "养护",     "模板",         "支撑",       "脚手架",   "防水",
    "保温",     "隔热",     "通风",     "采光",         "照明",       "给水",     "排水",
    "消防",     "防火分区", "疏散",     "安全出口",     "耐火极限",   "燃烧性能", "建筑高度",
    "层高",     "面积",     "容积率",   "抗震设防烈度", "场地类别",   "地震作用", "风荷载",
    "雪荷载",   "温度作用", "沉降",     "桩基",         "承台",       "独立基础", "筏板",
    "地下室",   "边坡",     "挡土墙",   "回填",         "压实度",     "检验批",   "验收",
    "质量控制", "见证取样", "试块",     "检测",         "监测",       "允许偏差", "应符合下列规定",
    "宜采用",   "不应小于", "不宜大于", "严禁",         "必须",       "应按",     "计算确定",
    "设计值",   "标准值",   "组合值",   "分项系数",     "重要性系数", "使用年限", "耐久性",
    "环境类别", "材料",     "水泥",     "骨料",         "外加剂",     "掺合料",   "配合比",
    "坍落度",   "钢材",     "型钢",     "钢管",         "防腐",       "涂装",     "门窗",
    "幕墙",     "玻璃",     "石材",     "装饰",         "装修",       "电气",     "暖通",
    "空调",     "燃气",     "电梯",     "管道",         "阀门",       "设备",     "安装",
    "调试",     "运行",     "维护",     "节能",         "绿色建筑",   "城市道路", "桥梁",
    "隧道",     "路基",     "路面",     "沥青",         "排水沟",     "市政",     "给水管网",
    "污水处理",
};

const char *const kPunctuation[] = {"，", "，", "，", "；", "、", "。"};

const char *const kCategories[] = {
    "建筑设计", "结构设计", "地基基础", "建筑施工", "工程质量", "建筑防火", "给水排水",
    "暖通空调", "建筑电气", "建筑节能", "市政工程", "道路桥梁", "工程勘察", "工程测量",
    "城乡规划", "园林绿化", "工程造价", "建筑材料", "施工安全", "信息技术",
};

const char *const kTreeNames[] = {"按专业分类", "按类别分类", "按年代分类",
                                  "按部门分类", "按地区分类", "按用途分类"};

class PageTextGenerator
{
public:
    explicit PageTextGenerator(unsigned seed) : m_random(seed) {}

    // About chars characters: numbered clauses of terms and punctuation.
    QByteArray page(int book, int page, int chars)
    {
        QByteArray text;
        text.reserve(chars * 3 + 64);
        int clause = 1;
        while (text.size() < chars * 3) {
            text += QByteArray::number(book % 10 + 1) + '.' + QByteArray::number(page % 9 + 1) +
                    '.' + QByteArray::number(clause++) + ' ';
            const int length = pick(6, 20);
            for (int w = 0; w < length; ++w) {
                text += kTerms[pick(0, int(std::size(kTerms)) - 1)];
                if (pick(0, 3) == 0)
                    text += kPunctuation[pick(0, int(std::size(kPunctuation)) - 1)];
            }
            text += "。";
        }
        return text;
    }

    int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_random); }

private:
    std::mt19937 m_random;
};

QString fromUtf8Bytes(const QByteArray &text)
{
    return QString::fromUtf8(text);
}

void writeBooks(CatalogueWriter &writer, const GeneratorOptions &options, PageTextGenerator &random)
{
    for (int i = 0; i < int(std::size(kCategories)); ++i)
        writer.addCategory(i + 1, fromUtf8Bytes(kCategories[i]));

    for (int id = 1; id <= options.books; ++id) {
        const int type = (id - 1) % int(std::size(kCategories));
        const QByteArray number = QByteArray::number(50000 + id);
        const QByteArray year = QByteArray::number(1990 + id % 30);
        writer.addBook(BookRecord{
            .ID = id,
            .Name = fromUtf8Bytes(QByteArray(kTerms[random.pick(0, int(std::size(kTerms)) - 1)]) +
                                  kCategories[type] + "规范（第" + QByteArray::number(id) + "册）"),
            .TypeID = type + 1,
            .Num = fromUtf8Bytes("GB " + number + "-" + year),
            .BakNum = fromUtf8Bytes("J" + QByteArray::number(id) + "-" + year),
            .AltNum = fromUtf8Bytes("GBJ " + QByteArray::number(10000 + id) + "-89"),
            .ApproveDept = fromUtf8Bytes("中华人民共和国住房和城乡建设部"),
            .ChiefDept = fromUtf8Bytes(QByteArray("中国") + kCategories[type] + "协会"),
            .ApproveDate = fromUtf8Bytes(year + "-0" + QByteArray::number(id % 9 + 1) + "-18"),
            .StartDate = fromUtf8Bytes(year + "-1" + QByteArray::number(id % 3) + "-01"),
            .ChiefUnit = fromUtf8Bytes(QByteArray(kCategories[type]) + "研究院"),
            .PartUnit = fromUtf8Bytes("各省建筑设计研究院"),
            .Drafters = fromUtf8Bytes("张三、李四、王五"),
            .Path = fromUtf8Bytes("\\books\\" + QByteArray::number(id) + ".pdf"),
            .DataID = id,
        });
    }
}

void writePages(CatalogueWriter &writer, const GeneratorOptions &options, PageTextGenerator &random)
{
    for (int book = 1; book <= options.books; ++book)
        for (int number = 1; number <= options.pagesPerBook; ++number)
            writer.addPage(book, number,
                           fromUtf8Bytes(random.page(book, number, options.pageChars)));
}

void writeTrees(CatalogueWriter &writer, const GeneratorOptions &options)
{
    for (int t = 1; t <= options.trees; ++t)
        writer.addTree(TreeRecord{
            .ID = t, .Name = fromUtf8Bytes(kTreeNames[(t - 1) % int(std::size(kTreeNames))])});

    qint32 nextId = 1;
    const auto addFolder = [&](int treeId, qint32 parent, const QByteArray &name) {
        writer.addNode(TreeNodeRecord{
            .ID = nextId, .TreeID = treeId, .Name = fromUtf8Bytes(name), .ParentID = parent});
        return nextId++;
    };

    // Level by level, tree after tree within a level.
    const int perTree = std::max(1, options.nodes / options.trees);
    std::vector<std::vector<qint32>> top(size_t(options.trees)), middle(size_t(options.trees));
    for (int t = 1; t <= options.trees; ++t)
        for (int i = 0; i < std::min(20, perTree); ++i)
            top[size_t(t - 1)].push_back(addFolder(t, 0, QByteArray(kCategories[i % 20]) + "类"));
    // The second level goes round the top-level folders, one child each in turn.
    for (int t = 1; t <= options.trees; ++t) {
        const auto &parents = top[size_t(t - 1)];
        const int count = std::min(int(parents.size()) * 100, perTree - int(parents.size()));
        for (int i = 0; i < count; ++i)
            middle[size_t(t - 1)].push_back(addFolder(
                t, parents[size_t(i) % parents.size()],
                QByteArray(kTerms[i % int(std::size(kTerms))]) + "分册" + QByteArray::number(i)));
    }
    // The standards go round the second level.
    for (int t = 1; t <= options.trees; ++t) {
        const auto &parents = middle[size_t(t - 1)];
        if (parents.empty())
            continue;
        const int count = perTree - int(top[size_t(t - 1)].size()) - int(parents.size());
        for (int i = 0; i < count; ++i) {
            const int book = (i + t) % options.books + 1;
            writer.addNode(TreeNodeRecord{.ID = nextId++,
                                          .TreeID = t,
                                          .Name = fromUtf8Bytes("标准" + QByteArray::number(book)),
                                          .ParentID = parents[size_t(i) % parents.size()],
                                          .BookID = book,
                                          .PgBegin = 1 + i % 5,
                                          .PgEnd = 10 + i % 5,
                                          .ImageID = 2,
                                          .TreeNodeTypeID = NodeType::Book});
        }
    }
}

QByteArray startupPicture()
{
    QImage image(120, 60, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(2 * x, 4 * y, 128));
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return buffer.data();
}

} // namespace

int cmdGenerateCatalogue(const ToolContext &context, const QStringList &args)
{
    const GeneratorOptions options = parseOptions(args);
    const QByteArray password = options.plain ? QByteArray() : context.keys().cataloguePassword;
    const QString plainFile = options.outFile + QStringLiteral(".plain-tmp");
    QFile::remove(plainFile);
    try {
        CatalogueWriterOptions writerOptions;
        writerOptions.pageSize = options.pageSize;
        writerOptions.indexes = options.indexes;
        writerOptions.bulk = true;
        CatalogueWriter writer(plainFile, writerOptions);
        PageTextGenerator random(20240601);
        writeBooks(writer, options, random);
        writePages(writer, options, random);
        writeTrees(writer, options);
        writer.addPicture(startupPicture());
        writer.finish();
    } catch (...) {
        QFile::remove(plainFile);
        throw;
    }
    if (options.plain) {
        QFile::remove(options.outFile);
        if (!QFile::rename(plainFile, options.outFile))
            throw ToolError(QStringLiteral("cannot write %1").arg(options.outFile));
        return 0;
    }
    try {
        encryptCatalogueFile(plainFile, options.outFile, password);
    } catch (...) {
        QFile::remove(plainFile);
        throw;
    }
    QFile::remove(plainFile);
    return 0;
}
