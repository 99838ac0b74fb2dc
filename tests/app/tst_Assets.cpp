/*
 * Checks the files the build places in the folder named by YKYF_PROGRAM_DIR: the background
 * picture, the RTF manual saved with a .doc name, and the PDF manual. manualIsReadableRtf
 * validates the RTF structure, extracts its plain text with rtfText and stores it in m_manualText.
 * The data-driven coverage slot only reads that member, so it depends on manualIsReadableRtf
 * having run first in the same object, which holds because Qt Test runs slots in declaration
 * order. The PDF is checked separately through the pdfText and pdfPageCount fixtures.
 */
#include "support/PrintFixtures.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QtTest>

namespace {

QString programFile(const QString& name)
{
    return QDir(qEnvironmentVariable("YKYF_PROGRAM_DIR")).filePath(name);
}

// The text of an RTF file: \uN? escapes decoded, control words and group braces dropped.
QString rtfText(const QByteArray& rtf)
{
    QString text;
    static const QRegularExpression token(R"(\\u(-?\d+)\?|\\([a-z]+)(-?\d+)? ?|\\([\\{}])|([{}])|([^\\{}]+))");
    // Latin-1 decoding loses nothing here because manualIsReadableRtf first proves that every byte
    // is ASCII.
    auto it = token.globalMatch(QString::fromLatin1(rtf));
    while (it.hasNext()) {
        const auto m = it.next();
        if (!m.captured(1).isEmpty()) {
            int unit = m.captured(1).toInt();
            if (unit < 0)
                unit += 65536;
            text += QChar(char16_t(unit));
        } else if (m.captured(2) == "par" || m.captured(2) == "tab") {
            text += ' ';
        } else if (!m.captured(4).isEmpty()) {
            text += m.captured(4);
        } else if (!m.captured(6).isEmpty()) {
            text += m.captured(6);
        }
    }
    return text;
}

} // namespace

// The files the build puts beside the executable.
class TstAssets : public QObject
{
    Q_OBJECT
private slots:
    void backgroundIsARealPicture();
    void manualIsReadableRtf();
    void manualCoversFirstRunAndEveryMenuItem_data();
    void manualCoversFirstRunAndEveryMenuItem();
    void pdfManualCarriesTheSameText();

private:
    QString m_manualText;
};

void TstAssets::backgroundIsARealPicture()
{
    const QString path = programFile("defGround.jpg");
    QVERIFY2(QFile::exists(path), qPrintable(path));
    // The file must stay under 300 KiB.
    QVERIFY(QFileInfo(path).size() < 300 * 1024);
    const QImage image(path);
    QVERIFY(!image.isNull());
    QCOMPARE(image.size(), QSize(1600, 900));
    // a picture, not a flat fill: many distinct colours across the frame
    QSet<QRgb> colours;
    // The image is sampled on a 15-pixel grid, giving 107 by 60 points over 1600 by 900. Masking
    // with 0xf0f0f0 keeps the top four bits of each channel, so near-identical shades fall into
    // one bucket and only real variety pushes the count past 50.
    for (int y = 0; y < image.height(); y += 15)
        for (int x = 0; x < image.width(); x += 15)
            colours.insert(image.pixel(x, y) & 0xf0f0f0);
    QVERIFY2(colours.size() > 50, qPrintable(QString::number(colours.size())));
}

void TstAssets::manualIsReadableRtf()
{
    QFile file(programFile("药库药房管理系统说明书.doc"));
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
    const QByteArray rtf = file.readAll();
    QVERIFY(rtf.startsWith("{\\rtf1"));
    QVERIFY(rtf.trimmed().endsWith('}'));
    int depth = 0;
    for (int i = 0; i < rtf.size(); ++i) {
        const char c = rtf.at(i);
        QVERIFY2(uchar(c) < 128, "every character outside ASCII is escaped");
        // A backslash also consumes the following character, so \{ and \} do not change the depth.
        if (c == '\\') {
            ++i; // an escaped brace or backslash does not count
            continue;
        }
        depth += c == '{' ? 1 : c == '}' ? -1 : 0;
        // Depth must never go negative and may return to zero only at the last brace, with nothing
        // but whitespace after it. The whole file is therefore a single top-level group.
        QVERIFY(depth >= 0 && (depth > 0 || i == rtf.size() - 1 || rtf.mid(i + 1).trimmed().isEmpty()));
    }
    QCOMPARE(depth, 0);
    QVERIFY(rtf.contains("Noto Sans CJK SC"));
    // Kept in a member for manualCoversFirstRunAndEveryMenuItem, which runs later and only
    // searches this text.
    m_manualText = rtfText(rtf);
    QVERIFY(m_manualText.contains("药库药房管理系统 操作手册"));
}

void TstAssets::manualCoversFirstRunAndEveryMenuItem_data()
{
    QTest::addColumn<QString>("text");
    // Each row is one expected phrase, named by itself, and the test only requires that the phrase
    // appears somewhere in the extracted manual text.
    for (const char* item :
         {"01-药品资料", "02-生产厂商", "03-药品规格", "04-计量单位", "05-库房和领货单位", "06-供货单位",
          "07-经办人", "08-药品类别", "01-药库入库", "02-盘点入库", "03-药库库存状况", "04-库存积压药品",
          "05-库存缺货药品", "06-库存药品有效期查看", "07-库存药品调价", "08-药库出库", "09-报损出库",
          "01-入库查询", "02-入库统计", "03-调价记录查询", "04-出库查询", "05-出库统计", "01-药房入库",
          "03-药房库存状况", "08-药房出库", "03-调价记录查看", "01-数据备份", "02-数据恢复", "03-数据初始",
          "04-用户设置", "05-修改单位信息", "06-设置药品编号", "07-供货商款项", "08-背景更换", "09-更换皮肤",
          "01-修改密码", "02-锁屏", "04-更换用户", "05-操作手册", "06-退出系统", "07-追溯码查询"})
        QTest::newRow(item) << QString::fromUtf8(item);
    for (const char* menu : {"【基本设置】", "【药库管理】", "【药库报表】", "【药房管理】", "【药房报表】",
                             "【系统设置】", "【退出系统】"})
        QTest::newRow(menu) << QString::fromUtf8(menu);
    QTest::newRow("organisation on first run") << "设置单位信息";
    QTest::newRow("first login number") << "1000";
    QTest::newRow("first login name") << "管理员";
    QTest::newRow("empty password") << "密码为空";
    QTest::newRow("saving a document") << "单据存盘 F3";
    QTest::newRow("export") << "导出数据 F5";
    QTest::newRow("data folder") << "数据文件夹";
    QTest::newRow("installed data folder") << "~/.local/share/ykyf";
    QTest::newRow("about window") << "10-关于";
    QTest::newRow("server mode") << "多台电脑共用一个数据库服务器";
    QTest::newRow("the owner's and the daily role") << "数据库的所有者";
    QTest::newRow("moving the file onto the server") << "ykyf --migrate-to-server";
    QTest::newRow("backup on the server") << "pg_dump";
    QTest::newRow("initialisation on a server empties every workstation") << "清空的是所有工作站共用的数据";
}

void TstAssets::manualCoversFirstRunAndEveryMenuItem()
{
    QFETCH(QString, text);
    // Fails with a clear message instead of a misleading "not found" when the RTF slot did not run
    // or failed before storing the text.
    QVERIFY2(!m_manualText.isEmpty(), "the manual was not read");
    QVERIFY2(m_manualText.contains(text), qPrintable(text));
}

void TstAssets::pdfManualCarriesTheSameText()
{
    const QString path = programFile("药库药房管理系统说明书.pdf");
    QVERIFY2(QFile::exists(path), qPrintable(path));
    QVERIFY2(pdfPageCount(path) >= 3, qPrintable(QString::number(pdfPageCount(path))));
    // pdftotext breaks lines where the page does: compare without blanks and line ends. It also loses a digit
    // that the font shapes together with the letter before it ("F3"), though the page shows it.
    QString text = pdfText(path);
    // After this removal, a phrase split across lines or pages still matches as one run of
    // characters.
    text.remove(QRegularExpression(QStringLiteral("\\s")));
    for (const char* item : {"药库药房管理系统操作手册", "数据存放在哪里", "~/.local/share/ykyf", "01-药品资料",
                             "06-退出系统", "单据存盘", "常见问题"}) {
        // The expected phrase is NFKC-normalised, which folds compatibility forms, before it is
        // searched for in the blank-free extracted text.
        const QString expected = QString::fromUtf8(item).normalized(QString::NormalizationForm_KC);
        QVERIFY2(text.contains(expected), qPrintable(QString::fromUtf8(item)));
    }
}

QTEST_MAIN(TstAssets)
#include "tst_Assets.moc"
