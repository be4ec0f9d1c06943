// The main window over the sample catalogue, in an installation directory of
// its own (empty but for data/), with every message box recorded.
#pragma once

#include "catalogue/Catalogue.h"
#include "forms/MainWindow.h"
#include "platform/Background.h"
#include "support/MessageBoxRecorder.h"
#include "support/SampleLibrary.h"
#include "support/TestSupport.h"
#include "support/WaitFor.h"
#include "tree/TreeCatalogue.h"
#include "viewer/BookTab.h"
#include "viewer/DocumentLoader.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QTabWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

class MainWindowTest : public ::testing::Test
{
protected:
    // The trees read the sample catalogue; the tabs decipher its standards.
    static void SetUpTestSuite()
    {
        catalogue = new Catalogue(sampleDir, testCataloguePassword());
        setTreeCatalogue(catalogue);
        DocumentLoader::setDocumentKey(testDocumentKey());
    }
    static void TearDownTestSuite()
    {
        background::waitForAll(std::chrono::milliseconds(20000));
        setTreeCatalogue(nullptr);
        delete catalogue;
        catalogue = nullptr;
    }

    void SetUp() override
    {
        ASSERT_TRUE(QDir().mkpath(install.path() + QStringLiteral("/data")));
        form = std::make_unique<MainWindow>();
        form->setInstallDir(install.path());
        form->resize(1200, 800);
        form->show();
        QApplication::processEvents();
    }
    void TearDown() override
    {
        form.reset();
        QApplication::processEvents();
    }

    // The window's parts by their object names in MainWindow.ui (the status
    // bar's labels and the tab menu are named where they are made).
    template <typename T> T *part(const char *name) const
    {
        T *found = form->findChild<T *>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    QAction *action(const char *name) const { return part<QAction>(name); }
    // The workspace of opened standards and the tree tabs.
    QTabWidget *pageMain() const { return part<QTabWidget>("pageMain"); }

    // Every standard's tab shows its document: the viewer opens it on a worker.
    void waitForDocuments()
    {
        ASSERT_TRUE(waitFor([this] {
            for (int i = 0; i < pageMain()->count(); ++i)
                if (auto *tab = qobject_cast<BookTab *>(pageMain()->widget(i));
                    tab && tab->isOpening())
                    return false;
            return true;
        }));
    }
    QTabWidget *pageLeft() const { return part<QTabWidget>("pageLeft"); }

    static inline Catalogue *catalogue = nullptr;
    QTemporaryDir install;
    MsgBoxRecorder boxes;
    std::unique_ptr<MainWindow> form;
};
