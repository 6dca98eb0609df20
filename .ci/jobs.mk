# What the jobs of .ci/run wait for: .ci/run says how make runs them, and
# gives JOBS, DEB and CACHE. Every recipe is `.ci/run --job NAME [ARG...]`:
# a job, or a step that several jobs share, made once.

job := @bash .ci/run --job

.PHONY: $(JOBS)
$(JOBS):
	$(job) $@

sid bookworm i386: source
bookworm i386: $(CACHE)/bookworm-amd64.tar
bookworm: $(CACHE)/bookworm-minbase.tar.gz
sid: $(CACHE)/sid-amd64.tar $(CACHE)/sid-minbase.tar.gz

# sbuild's chroots, and the minimal testbeds for piuparts and autopkgtest.
$(CACHE)/%-amd64.tar:
	$(job) tarball $* buildd $@
$(CACHE)/%-minbase.tar.gz:
	$(job) tarball $* minbase $@
