// The "Switch Book" dialog: open a recent book, browse the disk for one, or create a new one.
import { useState } from "react";
import {
  CloseButton,
  Dialog,
  DialogBackdrop,
  DialogPanel,
  DialogTitle,
  Tab,
  TabGroup,
  TabList,
  TabPanel,
  TabPanels,
} from "@headlessui/react";
import { X } from "lucide-react";
import { useNavigate } from "react-router";
import { useQuery } from "@tanstack/react-query";
import { companyQuery, useOpenBook, type OpenBookRequest } from "../api/company";
import { folderOf } from "../lib/books";
import type { PathRef } from "../lib/paths";
import { BrowseTab } from "./BookDialogBrowse";
import { emptyNewBook, NewBookTab, type NewBookFields } from "./BookDialogNew";
import { RecentTab } from "./BookDialogRecent";

const tabs = ["Recent", "Browse", "New"] as const;
const newTab = tabs.indexOf("New");

interface BookDialogProps {
  onClose: () => void;
}

// Mounted only while open, so every opening starts on Recent with every field empty.
export function BookDialog({ onClose }: BookDialogProps) {
  const company = useQuery(companyQuery());
  const [tab, setTab] = useState(0);
  // The folder asked of Browse (an empty path is the open book's folder) and the one it last showed.
  const [browseFolder, setBrowseFolder] = useState<PathRef>({ path: "" });
  const [shownFolder, setShownFolder] = useState<string | null>(null);
  const [newBook, setNewBook] = useState<NewBookFields>(emptyNewBook);
  const open = useOpenBook();
  const navigate = useNavigate();

  const selectTab = (index: number) => {
    if (index === newTab && newBook.folder === "") {
      setNewBook({ ...newBook, folder: shownFolder ?? folderOf(company.data?.path ?? "") });
    }
    setTab(index);
  };
  // Another book opens on its dashboard: the screen left behind showed the other book's records.
  const openBook = (book: OpenBookRequest) =>
    open.mutate(book, {
      onSuccess: () => {
        onClose();
        void navigate("/");
      },
    });
  const openPath = (book: PathRef) => openBook(book);

  return (
    <Dialog open onClose={onClose} className="fixed inset-0 z-50 flex items-center justify-center p-4">
      <DialogBackdrop className="fixed inset-0 bg-stone-900/50" />
      <DialogPanel className="relative flex max-h-[80vh] w-full max-w-xl flex-col rounded-lg bg-white shadow-xl">
        <div className="flex items-center justify-between border-b border-stone-200 px-5 py-3">
          <DialogTitle className="text-lg font-semibold">Switch Book</DialogTitle>
          <CloseButton aria-label="Close" className="rounded p-1 text-stone-500 hover:bg-stone-100 hover:text-stone-900">
            <X className="size-5" aria-hidden />
          </CloseButton>
        </div>
        <TabGroup selectedIndex={tab} onChange={selectTab} className="flex min-h-0 flex-col">
          <TabList className="flex gap-1 border-b border-stone-200 px-5">
            {tabs.map((label) => (
              <Tab
                key={label}
                className="-mb-px border-b-2 border-transparent px-3 py-2 text-sm text-stone-600 outline-none hover:text-stone-900 data-[selected]:border-orange-600 data-[selected]:font-medium data-[selected]:text-stone-900"
              >
                {label}
              </Tab>
            ))}
          </TabList>
          {open.error && (
            <p role="alert" className="mx-5 mt-3 rounded bg-red-50 px-3 py-2 text-sm text-red-700">
              {open.error.message}
            </p>
          )}
          <TabPanels className="min-h-0 overflow-y-auto px-5 py-4">
            <TabPanel>
              <RecentTab busy={open.isPending} onOpen={openPath} />
            </TabPanel>
            <TabPanel>
              <BrowseTab
                folder={browseFolder}
                busy={open.isPending}
                onFolder={setBrowseFolder}
                onShown={setShownFolder}
                onOpen={openPath}
              />
            </TabPanel>
            <TabPanel>
              <NewBookTab fields={newBook} busy={open.isPending} onChange={setNewBook} onCreate={openBook} />
            </TabPanel>
          </TabPanels>
        </TabGroup>
      </DialogPanel>
    </Dialog>
  );
}
