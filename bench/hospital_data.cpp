// Makes the hospital database of the benchmarks: hospital_data <file> [scale]; `hospital_data --upgrade <file>`
// makes the upgraded file again from its older one (after a change of the structure)
#include "HospitalData.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        QTextStream(stderr) << "usage: hospital_data <file> [scale] | hospital_data --upgrade <file>\n";
        return 2;
    }
    HospitalScale scale;
    if (args.size() > 2)
        scale.scale = args.at(2).toDouble();
    QTextStream out(stdout);
    QElapsedTimer clock;
    clock.start();
    const auto say = [&](const QString& text) { out << QString::number(clock.elapsed() / 1000.0, 'f', 1) << " s  " << text << Qt::endl; };
    HospitalCounts counts;
    QString error;
    // the upgraded file made again from the older one, which stays as it is
    if (args.at(1) == QLatin1String("--upgrade") && args.size() > 2) {
        if (!upgradeHospitalDatabase(args.at(2), &error, say)) {
            QTextStream(stderr) << "hospital_data: " << error << '\n';
            return 1;
        }
        return 0;
    }
    if (!makeHospitalDatabase(args.at(1), scale, &counts, &error, say)) {
        QTextStream(stderr) << "hospital_data: " << error << '\n';
        return 1;
    }
    say(QStringLiteral("%1 at scale %2: %3 drugs, %4 + %5 batch rows, %6 documents, %7 lines, %8 ledger rows,"
                       " %9 repricings")
            .arg(args.at(1))
            .arg(scale.scale)
            .arg(counts.drugs)
            .arg(counts.warehouseBatches)
            .arg(counts.pharmacyBatches)
            .arg(counts.documents)
            .arg(counts.lines)
            .arg(counts.ledgerRows)
            .arg(counts.repricings));
    return 0;
}
