/*
 * Turns a RestoreAudit into one audit event of the restore kind and appends it. The generation's
 * file name goes in as the reason, and the chart with the lines it brought back is the event's
 * only change.
 */
#include "app/restore_audit.h"

#include <utility>

#include "app/audit_trail.h"
#include "app/transfer_journal.h"
#include "core/cp1252.h"

namespace quintrel {

bool RecordRestoreInAuditTrail(const std::string& progDir, const RestoreAudit& restore) {
  AuditEvent event;
  event.kind = Ansi("Wiederherstellung");
  event.time = JournalTimeNow();
  event.user = restore.user;
  event.journal = restore.journal;
  event.reason = restore.generation;
  AuditChange change;
  change.chart = restore.chart;
  change.taken = restore.taken;
  event.charts.push_back(std::move(change));
  return AppendAuditEvent(progDir, event);
}

} // namespace quintrel
