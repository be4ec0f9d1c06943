// The main window over the sample catalogue, in an installation directory of
// its own (empty but for data/), with every message box recorded.
#pragma once

#include "catalogue/Catalogue.h"
#include "forms/MainWindow.h"
#include "support/MessageBoxRecorder.h"
#include "support/SampleLibrary.h"
#include "support/TestSupport.h"
#include "support/WaitFor.h"
#include "tree/CatalogueSearchRunner.h"
#include "tree/TreeCatalogue.h"
#include "viewer/BookTab.h"

#include <QApplication>
#include <QDir>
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
        BookTab::setDocumentKey(testDocumentKey());
    }
    static void TearDownTestSuite()
    {
        CatalogueSearchRunner::waitForWorkers(20000);
        setTreeCatalogue(nullptr);
        delete catalogue;
        catalogue = nullptr;
    }

    void SetUp() override
    {
        ASSERT_TRUE(QDir().mkpath(install.path() + QStringLiteral("/data")));
        form = std::make_unique<MainWindow>();
        form->InstallDir = install.path();
        form->resize(1200, 800);
        form->show();
        QApplication::processEvents();
    }
    void TearDown() override
    {
        form.reset();
        QApplication::processEvents();
    }

    // Every standard's tab shows its document: the viewer opens it on a worker.
    void waitForDocuments()
    {
        ASSERT_TRUE(waitFor([this] {
            for (int i = 0; i < form->pageMain->count(); ++i)
                if (auto *tab = qobject_cast<BookTab *>(form->pageMain->widget(i));
                    tab && tab->isOpening())
                    return false;
            return true;
        }));
    }

    static inline Catalogue *catalogue = nullptr;
    QTemporaryDir install;
    MsgBoxRecorder boxes;
    std::unique_ptr<MainWindow> form;
};
