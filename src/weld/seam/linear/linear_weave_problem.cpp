#include "seam/linear/linear_weave_problem.h"

#include <QObject>
#include <algorithm>
#include <cmath>
#include <string>

#include "installation/process_rows/process_row_cells.h"

using Misfit = CrescentWeave::Misfit;

namespace {

// The arc table's cell of a row value, for the range a technician may type.
ProcessRowCells::Cell arcCell(const std::string& label)
{
    for (const auto& cell : ProcessRowCells::cells(ProcessParameterRows::RowKind::Arc)) {
        if (cell.label == label)
            return cell;
    }
    return {};
}

// The least value above 0 a cell's keypad lets in: the keypads of the
// process table take whole numbers.
double leastAboveZero(const ProcessRowCells::Cell& cell)
{
    return std::max(1.0, std::ceil(cell.lowestEntry));
}

QString number(double value)
{
    return QString::number(value, 'g', 6);
}

// Rounded up to a whole hertz, as the frequency cell's keypad takes it, so
// that the value told fits (66.7 Hz would be refused by the keypad).
double upToAWholeHertz(double value)
{
    return std::ceil(value - 1e-6);
}

// Up to a hundredth of a millimetre.
double upToAHundredth(double millimetres)
{
    return std::ceil(millimetres * 100.0 - 1e-6) / 100.0;
}

QString valueAboveZero(const char* label, const QString& quantity, double value,
    const weld_common_datatype::weld_node_management::CraftParam& row)
{
    const auto cell = arcCell(label);
    const QString unit = QString::fromStdString(cell.unit);
    return QObject::tr("The %1 of process row %2 is %3 %4, and a weave needs more than 0 %4: set it between %5 and "
                       "%6 %4 in the installation's process table.")
        .arg(quantity)
        .arg(row.id)
        .arg(number(value), unit, number(leastAboveZero(cell)), number(cell.maximum));
}

} // namespace

QString LinearWeaveProblem::ofFrequency(const CraftParam& row)
{
    if (row.craft_frequency > 0.0 && std::isfinite(row.craft_frequency))
        return QString();
    return valueAboveZero("craft_frequency", QObject::tr("weave frequency"), row.craft_frequency, row);
}

QString LinearWeaveProblem::ofMisfit(const CrescentWeave::Fit& fit, const CraftParam& row)
{
    switch (fit.misfit) {
    case Misfit::None:
        return QString();
    case Misfit::NoStep: {
        const QString frequency = ofFrequency(row);
        if (!frequency.isEmpty())
            return frequency;
        return QObject::tr("Process row %1 moves at %2 mm/s, and a weave needs a speed above 0 mm/s: set it in the "
                           "installation's process table.")
            .arg(row.id)
            .arg(number(row.craft_speed));
    }
    case Misfit::NoAmplitude:
        return valueAboveZero("craft_amplitude", QObject::tr("weave amplitude"), double(row.craft_amplitude), row);
    case Misfit::NoSeam:
        return QObject::tr("This segment ends where the torch stands before it, so a weave has no seam to follow: "
                           "teach its end point elsewhere.");
    case Misfit::SeamAlongTheTorch:
        return QObject::tr("This segment runs along the torch's axis, so a weave has no side to swing to: teach its "
                           "end point off that axis.");
    case Misfit::TooShort: {
        const double shortest = upToAHundredth(fit.shortest * 1000.0);
        // A shorter step fits more of them: the frequency the segment as it
        // is needs, where the row's cell takes it.
        const double frequency = fit.length > 0 ? upToAWholeHertz(row.craft_frequency * fit.shortest / fit.length) : 0;
        const bool frequencyFits = frequency > 0 && frequency <= arcCell("craft_frequency").maximum;
        const QString text = frequencyFits
            ? QObject::tr("This segment is %1 mm long, and the crescent weave of process row %2 needs %3 mm at least "
                          "(%4 weave steps of %5 mm at %6 mm/s and %7 Hz): teach its end point %3 mm or more from "
                          "where the torch stands before it, or set the row's weave frequency to %8 Hz or more in the "
                          "installation's process table.")
            : QObject::tr("This segment is %1 mm long, and the crescent weave of process row %2 needs %3 mm at least "
                          "(%4 weave steps of %5 mm at %6 mm/s and %7 Hz): teach its end point %3 mm or more from "
                          "where the torch stands before it.");
        const QString told = text.arg(number(fit.length * 1000.0))
                                 .arg(row.id)
                                 .arg(number(shortest))
                                 .arg(CrescentWeave::kFewestCrescentSteps)
                                 .arg(number(fit.shortest * 1000.0 / CrescentWeave::kFewestCrescentSteps),
                                     number(row.craft_speed), number(row.craft_frequency));
        return frequencyFits ? told.arg(number(frequency)) : told;
    }
    }
    return QString();
}
