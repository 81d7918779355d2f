// The document file lock and the working-folder lock: refusals within this process, against a
// second process, and after that process died.
#include "document/file_lock.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>

#include "core/files/file_system.h"

namespace {

CFilePath MakeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
  const CFilePath path(dir.filePath(name));
  EXPECT_EQ(WriteBufferToFile(path, bytes.constData(), static_cast<DWORD>(bytes.size())), S_OK);
  return path;
}

// The helper process holding the lock of the path; empty output when it could not start.
class LockHolder {
 public:
  explicit LockHolder(const QString& path) {
    m_process.start(QStringLiteral(PAGORA_LOCK_HOLDER), {path});
    if (m_process.waitForReadyRead(20000)) m_said = m_process.readAllStandardOutput().trimmed();
  }
  ~LockHolder() {
    m_process.kill();
    m_process.waitForFinished(20000);
  }
  const QByteArray& Said() const { return m_said; }
  // Dies without releasing anything itself: what is left is a stale lock.
  void Die() {
    m_process.kill();
    m_process.waitForFinished(20000);
  }

 private:
  QProcess m_process;
  QByteArray m_said;
};

}  // namespace

TEST(FileLockTest, ASecondLockOfAHeldFileFailsUntilTheFirstIsReleased) {
  QTemporaryDir dir;
  const CFilePath path = MakeFile(dir, QStringLiteral("notes.pagora"), "12345");
  std::unique_ptr<IFileLock> first(CreateFileLock()), second(CreateFileLock());
  ASSERT_TRUE(first->Lock(path, kFileLockShareDenyWrite));
  EXPECT_EQ(first->GetLength(), 5);
  EXPECT_FALSE(first->Lock(path, kFileLockShareDenyWrite)) << "one file per lock object";
  EXPECT_FALSE(second->Lock(path, kFileLockShareDenyWrite));
  EXPECT_TRUE(IsFileLockedByOtherInstance(path));
  first->Unlock();
  EXPECT_FALSE(IsFileLockedByOtherInstance(path));
  second->Unlock();  // drops the failed attempt
  EXPECT_TRUE(second->Lock(path, kFileLockShareDenyWrite));
}

TEST(FileLockTest, AFailedOpenRefusesFurtherLocksUntilUnlocked) {
  QTemporaryDir dir;
  const CFilePath missing(dir.filePath(QStringLiteral("missing.pagora")));
  const CFilePath present = MakeFile(dir, QStringLiteral("present.pagora"), "x");
  CPCFileLock lock;
  EXPECT_FALSE(lock.Lock(missing, kFileLockShareDenyWrite));
  EXPECT_EQ(lock.GetLength(), 0);
  EXPECT_FALSE(lock.Lock(present, kFileLockShareDenyWrite));
  lock.Unlock();
  EXPECT_TRUE(lock.Lock(present, kFileLockShareDenyWrite));
}

// The document file and the working folder are locked the same way; both must hold across
// processes, and a holder that died must not block.
TEST(FileLockTest, ALockHeldByAnotherProcessBlocksUntilThatProcessDies) {
  QTemporaryDir dir;
  const CFilePath file = MakeFile(dir, QStringLiteral("notes.pagora"), "abc");
  const CFolderPath folder(dir.filePath(QStringLiteral("PGIViewer3")));
  ASSERT_TRUE(CreateFolderTree(folder));
  for (const QString& path : {file.ToString(), folder.ToString()}) {
    SCOPED_TRACE(path.toStdString());
    LockHolder holder(path);
    ASSERT_EQ(holder.Said(), "held");
    CPCFileLock lock;
    CWorkingFolderLock folderLock;
    if (path == file.ToString()) {
      EXPECT_FALSE(lock.Lock(path, kFileLockShareDenyWrite));
      EXPECT_TRUE(IsFileLockedByOtherInstance(file));
    } else {
      EXPECT_FALSE(folderLock.Lock(folder));
      EXPECT_TRUE(IsFolderLockedByLiveInstance(folder));
    }
    holder.Die();
    EXPECT_FALSE(IsFolderLockedByLiveInstance(CFolderPath(path)));
    lock.Unlock();
    EXPECT_TRUE(path == file.ToString() ? lock.Lock(path, kFileLockShareDenyWrite) : folderLock.Lock(folder));
  }
}

TEST(FileLockTest, AnotherProcessIsRefusedWhileThisOneHoldsTheFolder) {
  QTemporaryDir dir;
  const CFolderPath folder(dir.path());
  CWorkingFolderLock lock;
  ASSERT_TRUE(lock.Lock(folder));
  EXPECT_EQ(LockHolder(folder).Said(), "refused");
  EXPECT_TRUE(IsFolderLockedByLiveInstance(folder));
  lock.Unlock();
  EXPECT_FALSE(IsFolderLockedByLiveInstance(folder));
  EXPECT_FALSE(IsFolderLockedByLiveInstance(CFolderPath(dir.filePath(QStringLiteral("gone")))));
}
