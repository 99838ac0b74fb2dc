#pragma once

#include "db/DatabaseSettings.h"

#include <QVariant>

// A throwaway PostgreSQL cluster started by scripts/pg-test-cluster, known by the folder it wrote its port to: the
// tests' server and the benchmarks' one.
namespace Cluster {

// Where a database of the cluster is reached.
DatabaseSettings settings(const QString& folder, const QString& database);
// Runs one statement on the cluster's maintenance database, its values bound; `value` receives the first column of
// its first row (invalid without one). Fails the process when the cluster cannot be reached or the statement fails.
void administer(const QString& folder, const QString& sql, const QVariantList& values = {},
                QVariant* value = nullptr);
// Closes the maintenance connection.
void disconnect();

} // namespace Cluster
