#pragma once
// The password fixture scripts of tests/data/passwords: workbooks encrypted and checked independently of our code
// (password_fixtures.py for xlsx packages, xls_fixtures.py for xls files).
#include "testsupport.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace PasswordFixtures {

// Runs tests/data/passwords/`script` with Debian's python3 and `args`.
inline TestSupport::ProcessResult run(const QString &script, const QStringList &args)
{
    const QString launcher = QStringLiteral("import runpy, sys\nsys.argv = sys.argv[1:]\n"
                                            "runpy.run_path(sys.argv[0], run_name='__main__')\n");
    return TestSupport::runPython(launcher,
                                  QStringList{TestSupport::testDataDir() + QStringLiteral("/passwords/") + script} + args);
}

// The JSON line the script prints for "describe FILE PASSWORD"; empty when it refuses the password (exit 3),
// {"failed": true} when it fails otherwise.
inline QJsonObject describe(const QString &script, const QString &file, const QString &password)
{
    const TestSupport::ProcessResult result = run(script, {QStringLiteral("describe"), file, password});
    if (result.exitCode == 3)
        return {};
    if (!result.ok()) {
        qWarning().noquote() << result.errors;
        return {{QStringLiteral("failed"), true}};
    }
    return QJsonDocument::fromJson(result.output.toUtf8()).object();
}

} // namespace PasswordFixtures
